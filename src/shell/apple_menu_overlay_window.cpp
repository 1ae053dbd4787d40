/*
 * Sets up the overlay panels, draws their logo and carries a press through to the menu. The view's
 * input handlers run its action, which reaches handlePress on the panel; that shows the highlight,
 * calls the panel's own action and clears up when it returns. The highlight panel moves between
 * highlight, while in use, and spareHighlight, while hidden, so later presses can reuse it.
 */
#include "shell/apple_menu_overlay_window.h"

#include <cmath>
#include <utility>

#include "model/preferences.h"
#include "shell/apple_menu_highlight_window.h"
#include "shell/rainbow_apple_logo.h"

namespace shell {

using platform::Panel;
using platform::Point;
using platform::Rect;

namespace {
constexpr int statusWindowLevel = 25;
constexpr std::uint64_t overlayCollectionBehavior =
    platform::collection_behavior::canJoinAllSpaces | platform::collection_behavior::stationary |
    platform::collection_behavior::ignoresCycle |
    platform::collection_behavior::fullScreenAuxiliary;
} // namespace

void applyOverlayPanelSettings(Panel& panel, platform::Color background) {
    panel.setOpaque(false);
    panel.setBackgroundColor(background);
    panel.setHasShadow(false);
    panel.setLevel(statusWindowLevel);
    panel.setCollectionBehavior(overlayCollectionBehavior);
    panel.setMovable(false);
    panel.setHidesOnDeactivate(false);
    // Shared pointers own these panels, so closing one must not release it as well.
    panel.setReleasedWhenClosed(false);
    panel.setRestorable(false);
    panel.setAnimationBehavior(platform::AnimationBehavior::none);
}

void AppleMenuOverlayView::drawOverlay() {
    // One point less than the panel's height, the same bar height that highlightFrame reckons
    // with.
    double bar = bounds().height - 1;
    if (model::Preferences::shared().drawsRainbowAppleLogo())
        drawRainbowAppleLogo(bar);
    // The bar has no logo of its own here: the overlay shows it, as the bar shows its titles.
    else if (auto* panel = window())
        drawPlainAppleLogo(bar, platform::menuBarTextColor(panel->frame()));
}

std::string AppleMenuOverlayView::accessibilityRole() const {
    return platform::accessibilityMenuBarItemRole;
}

std::string AppleMenuOverlayView::accessibilityLabel() const {
    return "Pomodeck Revela";
}

bool AppleMenuOverlayView::accessibilityPerformPress() {
    invokeAction();
    return true;
}

void AppleMenuOverlayView::mouseEntered(const platform::MouseEvent&) {
    auto run = entered;
    run();
}

void AppleMenuOverlayView::invokeAction() {
    // The press may replace the action or drop the view's panel; run a copy.
    auto run = action;
    run();
}

AppleMenuOverlayWindow::AppleMenuOverlayWindow(Rect contentRect, Action action)
    : Panel(contentRect, platform::style_mask::nonactivatingPanel, platform::BackingStore::buffered,
            false),
      action(std::move(action)) {}

std::shared_ptr<AppleMenuOverlayWindow> AppleMenuOverlayWindow::make(Rect contentRect,
                                                                     Action action) {
    std::shared_ptr<AppleMenuOverlayWindow> window(
        new AppleMenuOverlayWindow(contentRect, std::move(action)));
    // setUp calls shared_from_this(), so the shared pointer must own the panel first.
    window->setUp();
    return window;
}

void AppleMenuOverlayWindow::setUp() {
    applyOverlayPanelSettings(*this, platform::Color::black(0.004));
    auto view = std::make_shared<AppleMenuOverlayView>(Rect{0, 0, frame().width, frame().height});
    std::weak_ptr<AppleMenuOverlayWindow> weak =
        std::static_pointer_cast<AppleMenuOverlayWindow>(shared_from_this());
    // The panel holds the view and the view holds this callback; a strong pointer here would keep
    // the panel alive for good.
    view->action = [weak] {
        if (auto window = weak.lock())
            window->handlePress();
    };
    view->entered = [weak] {
        if (auto window = weak.lock()) {
            auto run = window->pointerEntered;
            run();
        }
    };
    setContentView(view);
    // One read sets both flags, so the panel's click handling and the view's accessibility state
    // agree.
    bool replaces = model::Preferences::shared().replacesAppleMenu();
    setIgnoresMouseEvents(!replaces);
    view->isInteractive = replaces;
}

// Null when the content view is absent or of another type, so callers check it.
AppleMenuOverlayView* AppleMenuOverlayWindow::overlayView() const {
    return dynamic_cast<AppleMenuOverlayView*>(contentView());
}

// The panel's width plays no part. A frame with x 0, y 875 and height 25 has a bar of 24 and edges
// at 5.78, 879.82, 48.22 and 894.18. These round to 6, 880, 48 and 894, giving a highlight at (6,
// 880) of 42 by 14. Rounding the edges and not the size keeps all four sides on whole points.
Rect AppleMenuOverlayWindow::highlightFrame(const Rect& frame) {
    double bar = frame.height - 1;
    double bottom = (frame.maxY() - 1) - bar;
    double x0 = std::round(frame.minX() + 10 - 4.22);
    double y0 = std::round(bottom + 4.82);
    double x1 = std::round(frame.minX() + 44 + 4.22);
    double y1 = std::round(bottom + bar - 4.82);
    return {x0, y0, x1 - x0, y1 - y0};
}

Point AppleMenuOverlayWindow::popUpPoint(const Rect& frame) {
    // Six points under the panel's lower edge, as y grows upwards: a panel at y 875 gives 869.
    return {frame.minX(), frame.minY() - 6};
}

void AppleMenuOverlayWindow::handlePress() {
    // The controller may order this panel out and drop it while the menu is open.
    auto keep = shared_from_this();
    auto wanted = highlightFrame(frame());
    // Taking the spare empties its slot, so the panel is never both spare and in use.
    auto shown = std::exchange(spareHighlight, nullptr);
    if (!shown) {
        shown = AppleMenuHighlightWindow::make(wanted, menuBarAppearance());
    } else {
        shown->setAppearance(menuBarAppearance());
        // A menu bar that has not moved since the last press needs no new frame.
        if (shown->frame() != wanted)
            shown->setFrame(wanted, false);
    }
    // Stored before the action runs, so that menuDidClose can find and remove it while the action
    // has not yet returned.
    highlight = shown;
    addChildWindow(shown, platform::WindowOrderingMode::below);
    action(popUpPoint(frame()));
    // Does nothing if the highlight was already removed during the action; otherwise it is taken
    // away here.
    removeHighlight();
}

void AppleMenuOverlayWindow::removeHighlight() {
    // Clearing the member first makes a second call for the same press return at once.
    auto shown = std::exchange(highlight, nullptr);
    if (!shown)
        return;
    removeChildWindow(*shown);
    shown->orderOut();
    // Kept only after it is detached and hidden, ready for handlePress to give it a new appearance
    // and frame.
    spareHighlight = std::move(shown);
}

} // namespace shell
