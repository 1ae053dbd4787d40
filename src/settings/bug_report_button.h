#pragma once

#include <optional>
#include <string_view>

#include "platform/text/url.h"
#include "settings/settings_text.h"

namespace settings {

// The bug tracker's page, an address set when the program is built; empty when none is set.
std::string_view bugTrackerAddress();
// The address as a URL; none when it does not form one.
std::optional<platform::Url> bugTrackerURL(std::string_view address);
// Opens the tracker's page; nothing happens when the address forms no URL.
void openBugTracker();

// Whether the button shows: in a pre-release build whose tracker address forms a URL, as the
// Help menu's Report a Bug is enabled only then.
bool showsBugReportButton(bool isPrerelease, std::string_view address);

// The round ladybug button of pre-release builds, in the General tab's corner.
struct BugReportButton {
    static bool isShown();
    static constexpr std::string_view symbolName = "ladybug";
    static constexpr std::string_view label = "Report a bug";
    static SettingsText tooltip() {
        return SettingsText::localized("Report a bug in Pomodeck Revela.");
    }
    static void press() { openBugTracker(); }
};

} // namespace settings
