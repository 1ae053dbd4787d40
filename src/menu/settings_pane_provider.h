#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/dynamic_entry.h"
#include "platform/desktop/settings_panes.h"

namespace menu {

// The rows of the settings-panes submenu: the system's settings extensions and the preference
// panes of the two pane folders, one row per identifier, sorted by name. Panes that cannot open
// are listed, disabled with their reason, only when asked for. Main thread.
struct SettingsPaneProvider {
    SettingsPaneProvider() = delete;

    // One pane bundle judged: why it cannot open (absent when it can) and the name the
    // availability rules give it.
    struct Resolution {
        std::optional<std::string> reason;
        std::optional<std::string> name;
        friend bool operator==(const Resolution&, const Resolution&) = default;
    };

    // "/Library/PreferencePanes", then the user's own "Library/PreferencePanes"; computed once
    // for the installed system.
    static const std::vector<std::string>& paneFolders();
    // The CPU type that the settings application needs; computed once for the installed system.
    static std::int32_t settingsArchitecture();
    // "i386", "ppc", "x86_64", "arm64", "ppc64"; any other number as "0x%08x".
    static std::string architectureNames(std::int32_t cpuType);

    // The sorted rows; with optionHeld the panes that cannot open as well.
    static std::vector<DynamicEntry> entries(bool optionHeld);
    static std::vector<platform::PaneBundle> settingsExtensionBundles();
    static std::vector<platform::PaneBundle> paneBundles(const std::vector<std::string>& folders);
    // The bundles of the folder with exactly that path extension; empty when it cannot be listed.
    static std::vector<platform::PaneBundle> bundlesInFolder(std::string_view folderPath,
                                                             std::string_view extension);
    static bool isSettingsExtension(const platform::PaneBundle& bundle);
    // Why the bundle's code cannot run in the settings application.
    static std::string unavailabilityReason(const platform::PaneBundle& bundle);
    // The launch problem, else the architecture test, else the availability rules.
    static Resolution resolve(const platform::PaneBundle& bundle);
    static std::string displayName(const platform::PaneBundle& bundle);
    // A name ending in "Extension" split into words at changes of letter case, the suffix gone:
    // "AppleIDSettingsExtension" gives "Apple ID Settings".
    static std::string cleanedName(std::string_view name);
};

} // namespace menu
