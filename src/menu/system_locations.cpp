/*
 * Answers where system applications and pages are in two ways. Fixed paths go through systemPath
 * and become file URLs, so getting one is no proof that the application exists. The other
 * functions ask the workspace or the operating system and can come back empty, which callers must
 * handle. No answer is stored here.
 */
#include "menu/system_locations.h"

#include "platform/desktop/workspace.h"
#include "platform/files/system_paths.h"
#include "platform/session/os_release.h"

namespace menu {

namespace {
platform::Url fixed(std::string_view path) {
    return platform::Url::fileURLWithPath(platform::systemPath(path));
}
} // namespace

platform::Url systemSettingsURL() {
    return fixed("/System/Applications/System Settings.app");
}
platform::Url appStoreURL() {
    return fixed("/System/Applications/App Store.app");
}
platform::Url dockURL() {
    return fixed("/System/Library/CoreServices/Dock.app");
}
platform::Url shortcutsAppURL() {
    return fixed("/System/Applications/Shortcuts.app");
}
platform::Url softwareUpdateExtensionURL() {
    return fixed("/System/Library/ExtensionKit/Extensions/SoftwareUpdateSettingsExtension.appex");
}
platform::Url networkExtensionURL() {
    return fixed("/System/Library/ExtensionKit/Extensions/Network.appex");
}

// Found by bundle identifier, so the application's place on disk is not written down here.
std::optional<platform::Url> systemInformationURL() {
    return platform::workspace().urlForApplicationWithBundleIdentifier("com.apple.SystemProfiler");
}

std::optional<platform::Url> defaultApplicationURL(const platform::Url& url) {
    return platform::workspace().urlForApplicationToOpenURL(url);
}

std::optional<std::string> macOSSoftwarePage() {
    return platform::operatingSystemHomePage();
}

} // namespace menu
