#pragma once

#include <memory>
#include <string>

#include "platform/ui/window.h"

namespace shell {

// A titled, closable, resizable window for a scrolling text, centred and kept after closing; not
// yet shown.
std::shared_ptr<platform::Window> makeTextWindow(platform::Rect frame, std::string title,
                                                 std::shared_ptr<platform::WindowContent> content,
                                                 platform::Size minimumContentSize);

// Activates the program and brings the window to the front as its key window.
void bringToFront(platform::Window& window);

} // namespace shell
