#pragma once

#include <string_view>

namespace bridges {

// The settings page where the user allows the program to control other applications.
inline constexpr std::string_view accessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// Opens that page with the workspace; a failure is not reported.
void openAccessibilitySettings();

} // namespace bridges
