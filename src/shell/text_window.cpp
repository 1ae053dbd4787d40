/*
 * Builds plain text windows around a given content and brings a window forward; the two functions
 * share no state, and a new window stays hidden until a caller shows it.
 */
#include "shell/text_window.h"

#include <utility>

#include "platform/ui/application.h"

namespace shell {

std::shared_ptr<platform::Window> makeTextWindow(platform::Rect frame, std::string title,
                                                 std::shared_ptr<platform::WindowContent> content,
                                                 platform::Size minimumContentSize) {
    auto window =
        platform::Window::make(frame,
                               platform::window_style::titled | platform::window_style::closable |
                                   platform::window_style::resizable,
                               platform::BackingStore::buffered, false);
    window->setTitle(std::move(title));
    window->setContentView(std::move(content));
    window->setContentMinSize(minimumContentSize);
    // The shared pointer owns the window; a release on closing would leave its holders with a dead
    // one.
    window->setReleasedWhenClosed(false);
    window->center();
    return window;
}

void bringToFront(platform::Window& window) {
    platform::application().activate();
    window.makeKeyAndOrderFront();
}

} // namespace shell
