#pragma once

#include <memory>

#include "platform/ui/panel.h"

namespace shell {

// An invisible 1×1 panel at the pop-up point, from which the overlay menu pops up.
class AppleMenuAnchorWindow : public platform::Panel {
public:
    static std::shared_ptr<AppleMenuAnchorWindow> make(platform::Rect contentRect);

    const std::shared_ptr<platform::View> anchorView;

private:
    explicit AppleMenuAnchorWindow(platform::Rect contentRect);
};

} // namespace shell
