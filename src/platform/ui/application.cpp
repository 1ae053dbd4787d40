/*
 * Implements the platform-neutral part of the application: the current event, the launch and
 * reopen notices to the delegate, and the sending of actions. Activation and the window list come
 * from the derived class.
 */
#include "platform/ui/application.h"

#include "platform/system.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

namespace platform {

Application::Application() = default;
Application::~Application() = default;

Application::CurrentEventScope::CurrentEventScope(Application& application, Event event)
    : application_(application), previous_(std::move(application.currentEvent_)) {
    // A moved-from optional still holds a value, so the new event must replace it.
    application_.currentEvent_ = std::move(event);
}

Application::CurrentEventScope::~CurrentEventScope() {
    // Nested scopes must end in reverse order, each putting back the event it found.
    application_.currentEvent_ = std::move(previous_);
}

void Application::setMainMenu(std::shared_ptr<Menu> menu) {
    mainMenu_ = std::move(menu);
}

bool Application::setActivationPolicy(ActivationPolicy policy) {
    activationPolicy_ = policy;
    return true;
}

void Application::finishLaunching() {
    // Locking the weak delegate keeps it alive during the call.
    if (auto handler = delegate())
        handler->applicationDidFinishLaunching();
}

void Application::reopen() {
    bool hasVisibleWindows = false;
    // Only titled windows count, so a visible window without a title bar does not.
    for (const auto& window : windows())
        if ((window.styleMask & window_style::titled) && window.isVisible)
            hasVisibleWindows = true;
    auto handler = delegate();
    if (!handler || !handler->applicationShouldHandleReopen(hasVisibleWindows))
        activate();
}

bool Application::sendAction(std::string_view action, const std::shared_ptr<ActionTarget>& target,
                             MenuRow* sender) {
    if (action.empty() || !target)
        return false;
    return target->performAction(action, sender);
}

} // namespace platform
