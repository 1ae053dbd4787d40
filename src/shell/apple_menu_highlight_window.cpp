/*
 * Builds a click-through panel whose visual effect view is cut to a capsule. The factory applies
 * the shared overlay settings, installs the view and cuts the first mask. After that, setFrame
 * resizes the panel first and then lets updateHighlightMask decide, by comparing with
 * maskedHeight, whether the mask still fits.
 */
#include "shell/apple_menu_highlight_window.h"

#include "platform/ui/image.h"
#include "shell/apple_menu_overlay_window.h"

namespace shell {

using platform::Rect;

namespace {
constexpr int selectionMaterial = 4;
constexpr int behindWindowBlending = 0;
constexpr int activeState = 1;
} // namespace

AppleMenuHighlightWindow::AppleMenuHighlightWindow(Rect frame)
    : Panel(frame, platform::style_mask::nonactivatingPanel, platform::BackingStore::buffered,
            false) {}

std::shared_ptr<AppleMenuHighlightWindow>
AppleMenuHighlightWindow::make(Rect frame, std::optional<platform::Appearance> appearance) {
    std::shared_ptr<AppleMenuHighlightWindow> window(new AppleMenuHighlightWindow(frame));
    if (appearance)
        window->setAppearance(std::move(appearance));
    applyOverlayPanelSettings(*window, platform::Color::clear());
    window->setIgnoresMouseEvents(true);
    auto effect =
        std::make_shared<platform::VisualEffectView>(Rect{0, 0, frame.width, frame.height});
    effect->setMaterial(selectionMaterial);
    effect->setBlendingMode(behindWindowBlending);
    effect->setState(activeState);
    effect->setEmphasized(false);
    effect->setAutoresizingMask(platform::autoresizing_mask::widthSizable |
                                platform::autoresizing_mask::heightSizable);
    window->setContentView(effect);
    // The content view has to be installed by now: the mask is set on it, and without it the call
    // returns early.
    window->updateHighlightMask();
    return window;
}

void AppleMenuHighlightWindow::setFrame(Rect frame, bool display) {
    Panel::setFrame(frame, display);
    updateHighlightMask();
}

void AppleMenuHighlightWindow::updateHighlightMask() {
    auto* effect = dynamic_cast<platform::VisualEffectView*>(contentView());
    if (!effect)
        return;
    double h = effect->bounds().height;
    // Written as !(h > 0) so that a NaN height is refused too. A change of width alone needs no
    // new mask, because the middle of the mask is tiled.
    if (!(h > 0) || h == maskedHeight)
        return;
    maskedHeight = h;
    double r = h * 0.5;
    // For h = 20, r is 10 and the image is 21 wide: two round caps of 10 that keep their shape,
    // and one column between them that repeats to fill the width.
    auto mask = platform::Image::withDrawingHandler({2 * r + 1, h}, [&] {
        auto* context = platform::GraphicsContext::current();
        if (auto* canvas = context ? context->drawingContext() : nullptr)
            canvas->fillPath(platform::Path::roundedRect({0, 0, 2 * r + 1, h}, r, r),
                             platform::Color::black());
    });
    mask.setCapInsets({0, r, 0, r});
    mask.setResizingMode(platform::ImageResizingMode::tile);
    effect->setMaskImage(mask);
}

} // namespace shell
