#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/text/url.h"

// Where the system's own applications and pages are. The fixed locations are placed by the
// system paths: the simulation roots them in a test's folder, the desktop finds its own
// applications for them.
namespace menu {

platform::Url systemSettingsURL();
platform::Url appStoreURL();
platform::Url dockURL();
platform::Url shortcutsAppURL();
platform::Url softwareUpdateExtensionURL();
platform::Url networkExtensionURL();

// The system information application, asked anew each time; none when it is not installed.
std::optional<platform::Url> systemInformationURL();
// The application that opens the URL; none when there is none.
std::optional<platform::Url> defaultApplicationURL(const platform::Url& url);
// The operating system's web page, opened by the two software kinds; none when it has none.
std::optional<std::string> macOSSoftwarePage();

// Settings pages, each opened as settingsPaneScheme followed by its identifier.
inline constexpr std::string_view settingsPaneScheme = "x-apple.systempreferences:";
namespace settings_pane {
inline constexpr std::string_view aboutThisMac = "com.apple.SystemProfiler.AboutExtension";
inline constexpr std::string_view softwareUpdate = "com.apple.Software-Update-Settings.extension";
inline constexpr std::string_view dockPrefs = "com.apple.Desktop-Settings.extension";
} // namespace settings_pane

} // namespace menu
