#pragma once

#include <memory>
#include <optional>

#include "platform/ui/panel.h"

namespace shell {

// The capsule-shaped selection highlight behind the logo while the menu is open.
class AppleMenuHighlightWindow : public platform::Panel {
public:
    static std::shared_ptr<AppleMenuHighlightWindow>
    make(platform::Rect frame, std::optional<platform::Appearance> appearance);

    // The content height for which the capsule mask was last made; 0 for none yet.
    double maskedHeight = 0;

    void setFrame(platform::Rect frame, bool display) override;
    void updateHighlightMask();

private:
    explicit AppleMenuHighlightWindow(platform::Rect frame);
};

} // namespace shell
