/*
 * Holds the state of a titled window and reports each change made by the program to a peer
 * obtained at construction. Setters store first and report second, since the peer gets only the
 * aspect and reads the rest from the window. Changes made by the user come back through
 * systemChangedState.
 */
#include "platform/ui/window.h"

#include "platform/desktop/screens.h"
#include "platform/system.h"
#include "platform/ui/menu.h"

namespace platform {

Window::Window(Rect contentRect, std::uint64_t styleMask, BackingStore backing, bool defer)
    : styleMask_(styleMask), frame_(contentRect) {
    // Every window is buffered and made at once here; the two exist for the callers' sake.
    (void)backing;
    (void)defer;
    // The peer receives a window still under construction: its fields are set, but
    // shared_from_this does not work yet.
    peer_ = facility<TitledWindowSystem>().makeWindowPeer(*this);
}

Window::~Window() = default;

std::shared_ptr<Window> Window::make(Rect contentRect, std::uint64_t styleMask,
                                     BackingStore backing, bool defer) {
    return std::make_shared<Window>(contentRect, styleMask, backing, defer);
}

void Window::changed(WindowAspect aspect) {
    if (peer_)
        peer_->windowChanged(aspect);
}

void Window::setTitle(std::string title) {
    title_ = std::move(title);
    changed(WindowAspect::title);
}

void Window::setContentView(std::shared_ptr<WindowContent> content) {
    content_ = std::move(content);
    changed(WindowAspect::content);
}

void Window::setContentMinSize(Size size) {
    contentMinSize_ = size;
    changed(WindowAspect::contentMinSize);
}

void Window::setMenuBar(std::shared_ptr<Menu> menu) {
    menuBar_ = std::move(menu);
    changed(WindowAspect::menuBar);
}

void Window::setFrame(Rect frame) {
    frame_ = frame;
    changed(WindowAspect::frame);
}

void Window::center() {
    auto frames = screens().frames();
    if (frames.empty())
        return;
    // Half the spare space goes on each side: a 600 wide window on a 1000 wide screen at x 0 lands
    // at x 200.
    const Rect& screen = frames.front();
    setFrame({screen.x + (screen.width - frame_.width) / 2,
              screen.y + (screen.height - frame_.height) / 2, frame_.width, frame_.height});
}

void Window::makeKeyAndOrderFront() {
    visible_ = true;
    miniaturized_ = false;
    changed(WindowAspect::ordering);
}

void Window::orderOut() {
    visible_ = false;
    changed(WindowAspect::ordering);
}

void Window::close() {
    // A minimised window is not visible but can still be closed; a hidden one reports nothing.
    if (!visible_ && !miniaturized_)
        return;
    visible_ = false;
    miniaturized_ = false;
    changed(WindowAspect::closed);
}

void Window::miniaturize() {
    if (!visible_)
        return;
    visible_ = false;
    miniaturized_ = true;
    changed(WindowAspect::ordering);
}

// Stores without calling changed, so the system's own news is not sent back to it.
void Window::systemChangedState(bool visible, bool miniaturized) {
    visible_ = visible;
    miniaturized_ = miniaturized;
}

} // namespace platform
