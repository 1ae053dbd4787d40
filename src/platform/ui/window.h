#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "platform/ui/application.h"
#include "platform/ui/panel.h"
#include "platform/ui/rich_text.h"

namespace platform {

class Menu;

namespace window_style {
inline constexpr std::uint64_t titled = 1;
inline constexpr std::uint64_t closable = 2;
inline constexpr std::uint64_t miniaturizable = 4;
inline constexpr std::uint64_t resizable = 8;
} // namespace window_style

// What a window shows inside its frame. The system realises each kind it knows.
class WindowContent {
public:
    virtual ~WindowContent() = default;
};

// A strip closing a window's content: a separator line along its top and one line of small
// secondary text centred in it.
struct FooterView {
    std::string label;
    double height = 32;
    friend bool operator==(const FooterView&, const FooterView&) = default;
};

// A scrolling text, selectable but not editable, on no background, inset from the edges, whose
// width follows the window's; the vertical scroller shows only while it scrolls. An optional
// footer lies under it.
class ScrollingTextView : public WindowContent {
public:
    ScrollingTextView(RichText text, Size textContainerInset, std::optional<FooterView> footer)
        : text(std::move(text)), textContainerInset(textContainerInset), footer(std::move(footer)) {
    }

    const RichText text;
    const Size textContainerInset;
    const std::optional<FooterView> footer;
};

// What changed on a window, for its peer.
enum class WindowAspect { title, content, contentMinSize, frame, menuBar, ordering, closed };

// Realises a window on the system; reads the window's state when told what changed.
class WindowPeer {
public:
    virtual ~WindowPeer() = default;
    virtual void windowChanged(WindowAspect aspect) = 0;
};

class Window;

// Makes the peers of titled windows.
class TitledWindowSystem {
public:
    virtual ~TitledWindowSystem() = default;
    virtual std::unique_ptr<WindowPeer> makeWindowPeer(Window& window) = 0;
};

// A window of the program with a title bar: a frame the user can move, close, minimise or
// resize as its style mask allows. The frame is the content rectangle in screen coordinates.
class Window : public std::enable_shared_from_this<Window> {
public:
    Window(Rect contentRect, std::uint64_t styleMask, BackingStore backing, bool defer);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    static std::shared_ptr<Window> make(Rect contentRect, std::uint64_t styleMask,
                                        BackingStore backing, bool defer);

    std::uint64_t styleMask() const { return styleMask_; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<WindowContent>& contentView() const { return content_; }
    void setContentView(std::shared_ptr<WindowContent> content);
    Size contentMinSize() const { return contentMinSize_; }
    void setContentMinSize(Size size);
    // A window not released when closed is only hidden, and can be shown again.
    bool isReleasedWhenClosed() const { return releasedWhenClosed_; }
    void setReleasedWhenClosed(bool released) { releasedWhenClosed_ = released; }
    // The menus shown in the window's own menu bar; none for no menu bar.
    const std::shared_ptr<Menu>& menuBar() const { return menuBar_; }
    void setMenuBar(std::shared_ptr<Menu> menu);

    Rect frame() const { return frame_; }
    void setFrame(Rect frame);
    // Moves the window to the middle of the first screen.
    void center();

    // Shows the window in front, restored when minimised, with the keyboard focus.
    void makeKeyAndOrderFront();
    void orderOut();
    // As the close button does: the window hides (it is not released here; its owner keeps it).
    void close();
    bool isVisible() const { return visible_; }
    bool isMiniaturized() const { return miniaturized_; }
    void miniaturize();
    WindowState state() const { return {styleMask_, visible_, miniaturized_}; }

    // For the system: the user closed, minimised, restored or resized the window.
    void systemChangedState(bool visible, bool miniaturized);
    void systemMoved(Rect frame) { frame_ = frame; }

private:
    void changed(WindowAspect aspect);

    std::uint64_t styleMask_;
    Rect frame_;
    std::string title_;
    std::shared_ptr<WindowContent> content_;
    Size contentMinSize_;
    bool releasedWhenClosed_ = true;
    std::shared_ptr<Menu> menuBar_;
    bool visible_ = false;
    bool miniaturized_ = false;
    std::unique_ptr<WindowPeer> peer_;
};

} // namespace platform
