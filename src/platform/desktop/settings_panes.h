#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/workspace.h"
#include "platform/plist/property_list.h"
#include "platform/text/url.h"
#include "platform/ui/image.h"

namespace platform {

// CPU-type numbers of executable architectures.
inline constexpr std::int32_t cpuTypeI386 = 7;
inline constexpr std::int32_t cpuTypePowerPC = 18;
inline constexpr std::int32_t cpuTypeX86_64 = 0x01000007;
inline constexpr std::int32_t cpuTypeArm64 = 0x0100000C;
inline constexpr std::int32_t cpuTypePowerPC64 = 0x01000012;

// The folder of the system's settings extensions and their extension.
inline constexpr std::string_view settingsExtensionsFolder =
    "/System/Library/ExtensionKit/Extensions";
inline constexpr std::string_view settingsExtensionExtension = "appex";

// A settings pane or extension as the system describes it, read at one moment.
struct PaneBundle {
    std::optional<std::string> bundleIdentifier;
    Url bundleURL;
    // Absent when the bundle has none.
    std::optional<PlistValue::Dictionary> infoDictionary;
    std::optional<PlistValue::Dictionary> localizedInfoDictionary;
    // The CPU types of its code; absent when it has no executable.
    std::optional<std::vector<std::int32_t>> executableArchitectures;
    // The localised texts of its string table, by key.
    std::map<std::string, std::string, std::less<>> localizedStrings;
    // Its image resources by file name ("Icon.png").
    std::map<std::string, Image, std::less<>> imageResources;
    // Why the pane cannot start here (its program is missing, it is not for this desktop);
    // absent when nothing stands in its way.
    std::optional<std::string> launchProblem;

    // The localised text for the key; without one, the value when it is given and not empty,
    // else the key. Only the default table exists.
    std::string localizedStringForKey(std::string_view key, std::optional<std::string_view> value,
                                      std::optional<std::string_view> table) const;
    // The image resource of that file name; a name without an extension finds a resource of
    // any extension with that base name. None when there is no such resource.
    std::optional<Image> imageForResource(std::string_view name) const;
};

// The settings panes installed on the system. Main thread.
class SettingsPanes {
public:
    virtual ~SettingsPanes() = default;
    // The bundles of the folder's files whose path extension is exactly the extension, in
    // listing order, hidden files left out, files that are no bundle dropped. Empty when the
    // folder cannot be listed.
    virtual std::vector<PaneBundle> bundlesInFolder(std::string_view folderPath,
                                                    std::string_view extension) = 0;
    // The bundle at the URL; none when there is none or it cannot be opened.
    virtual std::optional<PaneBundle> bundleAt(const Url& url) = 0;
    // The CPU type that the settings application's own code runs as.
    virtual std::int32_t settingsArchitecture() = 0;
    // The uniform type that the identifier declares; none for a type the system does not know.
    virtual std::optional<ContentType> contentType(std::string_view identifier) = 0;
};

SettingsPanes& settingsPanes();

} // namespace platform
