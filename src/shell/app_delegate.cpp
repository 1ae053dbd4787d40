/*
 * Builds the long-lived objects in a fixed order once launching has finished, and answers a reopen
 * request by opening the settings.
 */
#include "shell/app_delegate.h"

#include "model/hotkey_center.h"
#include "platform/defaults/user_defaults.h"
#include "shell/dock_icon_controller.h"
#include "shell/launch_steps.h"
#include "shell/settings_opener/settings_opener.h"
#include "shell/status_item_controller.h"

namespace shell {

AppDelegate::AppDelegate()
    : store(platform::standardUserDefaults(), model::HotkeyCenter::shared()),
      betaNotice(std::make_shared<BetaNotice>(platform::standardUserDefaults())) {}

bool AppDelegate::applicationShouldHandleReopen(bool hasVisibleWindows) {
    (void)hasVisibleWindows;
    openSettings();
    return true;
}

void AppDelegate::finishLaunching() {
    // Must come first: a true result ends the start-up here, with statusItem and dockIcon still
    // null and no updater started.
    if (relocateAtLaunch())
        return;
    statusItem = StatusItemController::make(store);
    dockIcon = DockIconController::make();
    setServicesProviderAtLaunch();
    startUpdaterAtLaunch();
    noteLaunchForBetaNotice(*betaNotice);
}

} // namespace shell
