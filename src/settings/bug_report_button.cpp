/*
 * Turns the tracker address fixed at build time into a URL, which is parsed afresh on each use,
 * both to open the page and to decide whether the button shows.
 */
#include "settings/bug_report_button.h"

#include "platform/desktop/workspace.h"
#include "shell/updater/qvrt_update_channel.h"

#ifndef REVELA_BUG_TRACKER_URL
#define REVELA_BUG_TRACKER_URL ""
#endif

namespace settings {

std::string_view bugTrackerAddress() {
    return REVELA_BUG_TRACKER_URL;
}

std::optional<platform::Url> bugTrackerURL(std::string_view address) {
    if (address.empty())
        return std::nullopt;
    return platform::Url::parse(address);
}

void openBugTracker() {
    if (auto url = bugTrackerURL(bugTrackerAddress()))
        platform::workspace().openURL(*url);
}

// The build kind is tested first, so the address is parsed only for a pre-release build.
bool showsBugReportButton(bool isPrerelease, std::string_view address) {
    return isPrerelease && bugTrackerURL(address).has_value();
}

bool BugReportButton::isShown() {
    return showsBugReportButton(shell::isPrereleaseBuild(), bugTrackerAddress());
}

} // namespace settings
