/*
 * Creates a clear, non-activating panel that lets mouse events through and uses the 1×1 anchorView
 * as its content.
 */
#include "shell/apple_menu_anchor_window.h"

#include "shell/apple_menu_overlay_window.h"

namespace shell {

AppleMenuAnchorWindow::AppleMenuAnchorWindow(platform::Rect contentRect)
    : Panel(contentRect, platform::style_mask::nonactivatingPanel, platform::BackingStore::buffered,
            false),
      anchorView(std::make_shared<platform::View>(platform::Rect{0, 0, 1, 1})) {}

std::shared_ptr<AppleMenuAnchorWindow> AppleMenuAnchorWindow::make(platform::Rect contentRect) {
    // The constructor is private, so std::make_shared couldn't call it; make() is the way to get a
    // configured window.
    std::shared_ptr<AppleMenuAnchorWindow> window(new AppleMenuAnchorWindow(contentRect));
    applyOverlayPanelSettings(*window, platform::Color::clear());
    window->setIgnoresMouseEvents(true);
    window->setContentView(window->anchorView);
    return window;
}

} // namespace shell
