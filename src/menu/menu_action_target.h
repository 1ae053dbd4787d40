#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/ui/menu.h"

namespace menu {

// The target of a row that runs a closure: it answers "invoke:" by running it. A row holds its
// target weakly, so the row's represented object must keep it alive.
class MenuActionTarget : public platform::ActionTarget {
public:
    static constexpr std::string_view invokeAction = "invoke:";

    // A target needs its closure: making one without is a programming error, which ends the
    // program.
    explicit MenuActionTarget(std::function<void()> run);
    static std::shared_ptr<MenuActionTarget> make(std::function<void()> run);

    // Runs the closure; the sender is ignored.
    void invoke(platform::MenuRow* sender);
    bool performAction(std::string_view action, platform::MenuRow* sender) override;

    const std::function<void()> run;
};

} // namespace menu
