#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/linux/x11_display.h"
#include "platform/main_queue.h"
#include "platform/ui/panel.h"

class QWidget;

namespace platform::linux_desktop {

class X11WindowServer;
class X11WindowSystem;

// A panel as a frameless, always-on-top, non-activating Qt window with an alpha channel that
// bypasses the window manager and shows on every desktop. It never takes input itself: clicks
// arrive through an invisible input-only window above it over the whole frame, mapped while the
// panel takes mouse events. Without a compositing manager, translucent pixels would show black,
// so the window is then shaped to the pixels it paints, which show opaque.
class X11PanelPeer : public PanelPeer {
public:
    X11PanelPeer(Panel& panel, X11WindowSystem& system);
    ~X11PanelPeer() override;
    void panelChanged(PanelAspect aspect) override;

    void paint(QWidget& widget);
    // Puts the panel on top, its children right below it, its input window above it.
    void raise();
    // A button press on the input window, at a position in X11 pixels of the window.
    void handleButton(unsigned button, int x, int y);
    // The pointer came over the input window, at a position in X11 pixels of the window.
    void handleEnter(int x, int y);
    // A compositing manager came or went: the panel is shown the other way.
    void compositingChanged();
    // Paints the panel again, for what lies under it may have changed.
    void redraw();
    XWindow inputWindow() const { return input_; }
    XWindow outputWindow() const;
    Panel& panel() { return panel_; }

private:
    void place();
    void updateInput();
    void orderChildren();
    struct ShapeRect {
        int x, y, width, height;
        friend bool operator==(const ShapeRect&, const ShapeRect&) = default;
    };
    void applyShape(const std::vector<ShapeRect>& rectangles);

    Panel& panel_;
    X11WindowSystem& system_;
    std::unique_ptr<QWidget> widget_;
    XWindow input_ = 0;
    bool inputMapped_ = false;
    bool shaped_ = false;
    std::vector<ShapeRect> shape_;
};

class X11WindowSystem : public WindowSystem {
public:
    X11WindowSystem(X11Display& x11, X11WindowServer& server, MainQueue& queue);
    ~X11WindowSystem() override;
    std::unique_ptr<PanelPeer> makePanelPeer(Panel& panel) override;
    // The palette's window text, or its window colour where that stands out more from the colour
    // the panel under the area is painted in, as far as its pixels tell.
    Color menuBarTextColor(const Rect& area) override;

    X11Display& x11() { return x11_; }
    MainQueue& queue() { return queue_; }
    void add(X11PanelPeer* peer) { peers_.push_back(peer); }
    void remove(X11PanelPeer* peer);
    X11PanelPeer* peerOf(const Panel& panel) const;
    // Keeps every shown panel above the docks.
    void restack();
    // Whether a compositing manager runs; followed as compositors come and go.
    bool isComposited() const { return composited_; }

private:
    void watchCompositing();
    void compositingChanged();
    void redrawAll();
    // The colour most of a dock's pixels have; none when they cannot be read.
    std::optional<Color> dockBackground(XWindow dock);

    X11Display& x11_;
    X11WindowServer& server_;
    MainQueue& queue_;
    std::vector<X11PanelPeer*> peers_;
    std::uint64_t listener_ = 0;
    // XFixes' first event number, or -1 without XFixes.
    int fixesEvent_ = -1;
    bool composited_ = false;
};

} // namespace platform::linux_desktop
