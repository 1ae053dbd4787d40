/*
 * Checks that a settings URL yields everything after its scheme, query included. The scheme is
 * matched whatever its letter case, it must be the URL's own scheme and not text further along,
 * and nothing after the colon means no identifier.
 */
#include <gtest/gtest.h>

#include "platform/desktop/pane_lookup.h"

using platform::Url;

TEST(SettingsPaneIdentifier, IsWhatFollowsTheSettingsScheme) {
    struct Case {
        const char* url;
        std::optional<std::string> identifier;
    };
    std::vector<Case> cases{
        {"x-apple.systempreferences:com.apple.ControlCenter-Settings.extension",
         "com.apple.ControlCenter-Settings.extension"},
        {"X-Apple.SystemPreferences:com.apple.preference.security?Privacy_Accessibility",
         "com.apple.preference.security?Privacy_Accessibility"},
        {"x-apple.systempreferences:", std::nullopt},
        {"https://example.org/x-apple.systempreferences:a", std::nullopt},
        {"file:///x-apple.systempreferences:a", std::nullopt},
    };
    // The parsed URL is dereferenced unchecked, so each row must parse.
    for (const auto& test : cases)
        EXPECT_EQ(platform::settingsPaneIdentifier(*Url::parse(test.url)), test.identifier)
            << test.url;
}
