/*
 * Passes requests on to the platform's login-item service and turns its answers into plain values.
 * No state is kept here, so each call asks the service afresh, and a refused change comes back as
 * a Failure with the service's code and description.
 */
#include "system/login_item.h"

#include "platform/desktop/login_items.h"
#include "platform/desktop/pane_lookup.h"
#include "platform/desktop/workspace.h"

namespace bridges {

using Status = platform::LoginItems::Status;

LoginItem::State LoginItem::state() {
    switch (platform::loginItems().status()) {
    case Status::enabled:
        return State::enabled;
    case Status::requiresApproval:
        return State::requiresApproval;
    default:
        return State::disabled;
    }
}

LoginItem::Outcome LoginItem::registerItem() {
    auto& service = platform::loginItems();
    auto result = service.registerMainApplication();
    if (!result)
        return Failure{result.error().code, result.error().description};
    // Registration can succeed and still wait for the user's approval, so the status is read again
    // after the call.
    return Success{service.status() == Status::requiresApproval};
}

LoginItem::Outcome LoginItem::unregisterItem() {
    auto& service = platform::loginItems();
    auto status = service.status();
    // An item awaiting approval is registered too and has to be removed; with any other status the
    // service is not asked to unregister.
    if (status != Status::enabled && status != Status::requiresApproval)
        return Success{};
    auto result = service.unregisterMainApplication();
    if (!result)
        return Failure{result.error().code, result.error().description};
    return Success{};
}

void LoginItem::openSystemSettingsLoginItems() {
    auto url = platform::Url::parse(std::string(platform::settingsURLScheme) + ":" +
                                    std::string(settingsPaneIdentifier));
    platform::workspace().openURL(*url, nullptr);
}

} // namespace bridges
