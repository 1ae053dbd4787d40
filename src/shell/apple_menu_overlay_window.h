#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/panel.h"

namespace shell {

class AppleMenuHighlightWindow;

// The settings that the overlay, highlight and anchor panels share.
void applyOverlayPanelSettings(platform::Panel& panel, platform::Color background);

// The content of an overlay panel: draws the six-colour logo when asked, else the plain logo in
// the menu bar's text colour, and turns a click, a right click or an accessibility press into
// the panel's press handling.
class AppleMenuOverlayView : public platform::View {
public:
    explicit AppleMenuOverlayView(platform::Rect frame) : View(frame) {}

    std::function<void()> action = [] {};
    std::function<void()> entered = [] {};
    // True exactly when the panel takes clicks.
    bool isInteractive = true;

    void drawRect(const platform::Rect&) override { drawOverlay(); }
    void drawOverlay();
    void mouseDown(const platform::MouseEvent&) override { invokeAction(); }
    void rightMouseDown(const platform::MouseEvent&) override { invokeAction(); }
    void mouseEntered(const platform::MouseEvent&) override;
    bool acceptsFirstMouse(const platform::MouseEvent*) const override { return true; }
    bool isAccessibilityElement() const override { return isInteractive; }
    std::string accessibilityRole() const override;
    std::string accessibilityLabel() const override;
    bool accessibilityPerformPress() override;
    void invokeAction();
};

// A panel over the Apple-menu title of one menu bar.
class AppleMenuOverlayWindow : public platform::Panel {
public:
    using Action = std::function<void(platform::Point)>;
    using AppearanceCallback = std::function<std::optional<platform::Appearance>()>;

    static std::shared_ptr<AppleMenuOverlayWindow> make(platform::Rect contentRect, Action action);

    const Action action;
    AppearanceCallback menuBarAppearance = [] { return std::optional<platform::Appearance>(); };
    // The pointer came over the panel while it takes clicks.
    std::function<void()> pointerEntered = [] {};
    // Present only while a press is being handled.
    std::shared_ptr<AppleMenuHighlightWindow> highlight;

    AppleMenuOverlayView* overlayView() const;
    // Shows the highlight, calls the action with the pop-up point and returns when the menu
    // has closed.
    void handlePress();
    // Takes the press's highlight away; the menu has closed, though a row it ran may still be
    // showing an alert. Nothing without one.
    void removeHighlight();

    // The frames of a press for a panel frame.
    static platform::Rect highlightFrame(const platform::Rect& frame);
    static platform::Point popUpPoint(const platform::Rect& frame);

private:
    // The highlight of the last press, kept hidden for the next one.
    std::shared_ptr<AppleMenuHighlightWindow> spareHighlight;

    AppleMenuOverlayWindow(platform::Rect contentRect, Action action);
    void setUp();
};

} // namespace shell
