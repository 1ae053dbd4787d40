#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "platform/desktop/window_server.h"
#include "platform/desktop/workspace.h"
#include "platform/linux/x11_display.h"
#include "platform/main_queue.h"

class QScreen;

namespace platform::linux_desktop {

// The window server of an X11 desktop, kept up to date from X events so that queries make no
// round trips. Menu bars are each screen's top panel (an EWMH dock along its top edge), or a
// 24-point bar at the top edge of a screen without one; they are listed as windows of the
// owner "Window Server" at the main-menu level. Spaces are the EWMH desktops; the menu bar is
// hidden on the current desktop while its active window is full screen. Changes are announced on
// the workspace centre through the main queue of the system that owns this window server.
class X11WindowServer : public WindowServer {
public:
    X11WindowServer(X11Display& x11, MainQueue& queue, WorkspaceNotificationCenter& workspace);
    ~X11WindowServer() override;

    std::optional<PlistValue> copyWindowInfo(std::uint32_t option, WindowID window) override;
    WindowServerSymbol lookupSymbol(std::string_view name) override;

    bool isDock(XWindow window) const { return docks_.contains(window); }
    // Called when a dock appears, is mapped, moved, restacked, unmapped or destroyed.
    void setDocksChangedHandler(std::function<void()> handler) {
        docksChanged_ = std::move(handler);
    }

    // The most desktops counted as Spaces; a window manager or another client may claim more.
    static constexpr long maximumDesktops = 1024;

    struct MenuBar {
        WindowID id;
        Rect bounds; // window-server space
        bool onScreen;
    };
    std::vector<MenuBar> menuBars();

    // A menu that hangs from a menu bar is popped up at a point up to this far under the bar;
    // on this desktop it opens right under the bar, as the panel's own menus do.
    static constexpr double menuBarPopUpGap = 6;
    // Where a menu popped up at a point (Qt's coordinates) has its top-left corner: right under
    // the menu bar when the point lies within the gap below one, else the point itself.
    Point menuOrigin(Point qt);

private:
    struct Dock {
        Rect native; // root coordinates, X11 pixels
        bool viewable = false;
        long desktop = -1;
        XWindow topLevel = 0; // the root's child that holds it: a frame, or the dock itself
    };
    // Space information: the number of desktops and the current one, which is one of them.
    struct Desktops {
        long count = 0;
        long current = 0;
        friend bool operator==(const Desktops&, const Desktops&) = default;
    };

    void handle(_XEvent& event);
    void announce(const std::string& name);
    void readDesktops();
    void readActiveWindow();
    void readClientList();
    void consider(XWindow window);
    void updateDock(XWindow window);
    void forget(XWindow window);
    std::optional<XWindow> dockHeldBy(XWindow topLevel) const;
    std::optional<PlistValue> spacesOf(WindowID window);

    X11Display& x11_;
    MainQueue& queue_;
    WorkspaceNotificationCenter& workspace_;
    std::uint64_t listener_ = 0;
    std::map<XWindow, Dock> docks_;
    std::set<XWindow> notDocks_;
    std::optional<Desktops> desktops_;
    long loggedDesktopCount_ = 0;
    XWindow activeWindow_ = 0;
    std::optional<long> activePid_;
    bool activeFullScreen_ = false;
    std::map<QScreen*, WindowID> barIds_;
    WindowID nextBarId_ = 0x80000001u;
    std::function<void()> docksChanged_;
};

} // namespace platform::linux_desktop
