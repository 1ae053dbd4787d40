/*
 * Wraps a closure as a menu target: make() refuses an empty one up front, so performAction() and
 * invoke() can run it without testing it first.
 */
#include "menu/menu_action_target.h"

#include <cstdio>
#include <cstdlib>

namespace menu {

namespace {
std::function<void()> required(std::function<void()> run) {
    if (!run) {
        std::fputs("MenuActionTarget made without a closure\n", stderr);
        std::abort();
    }
    return run;
}
} // namespace

// run is const, so the check has to pass the closure through in the initializer.
MenuActionTarget::MenuActionTarget(std::function<void()> run) : run(required(std::move(run))) {}

std::shared_ptr<MenuActionTarget> MenuActionTarget::make(std::function<void()> run) {
    return std::make_shared<MenuActionTarget>(std::move(run));
}

void MenuActionTarget::invoke(platform::MenuRow*) {
    run();
}

bool MenuActionTarget::performAction(std::string_view action, platform::MenuRow* sender) {
    if (action != invokeAction)
        return false;
    invoke(sender);
    return true;
}

} // namespace menu
