#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/desktop/settings_panes.h"
#include "platform/plist/property_list.h"

namespace bridges {

// Whether the settings application offers a settings extension, and with which sidebar name and
// icon. Reads only; nothing is reported, every missing or ill-typed key counts as absent.
struct SettingsPaneAvailability {
    SettingsPaneAvailability() = delete;

    struct Resolution {
        // Why the pane is not offered; none when it may be.
        std::optional<std::string> hiddenReason;
        std::optional<std::string> name;
        std::optional<platform::ContentType> icon;
        friend bool operator==(const Resolution&, const Resolution&) = default;
    };

    // A parsed "key == YES" predicate.
    struct Predicate {
        std::string key;
        bool notEqual = false;
        bool value = false;
        friend bool operator==(const Predicate&, const Predicate&) = default;
    };

    static constexpr std::string_view stateSuite = "com.apple.systemsettings.extensions";

    static const std::unordered_set<std::string>& rowOnlyExtensions();

    static Resolution resolvePane(const platform::PaneBundle& bundle);
    // The reason the attributes alone give; none when they allow the pane.
    static std::optional<std::string> checkExtensionAttributes(const platform::PaneBundle& bundle);
    // "SettingsExtensionAttributes" inside "EXAppExtensionAttributes"; empty when missing.
    static platform::PlistValue::Dictionary
    readSettingsAttributes(const platform::PaneBundle& bundle);
    // The dictionaries of "representations"; empty when it is missing or not an array of
    // dictionaries.
    static std::vector<platform::PlistValue::Dictionary>
    readRepresentations(const platform::PlistValue::Dictionary& attributes);
    static std::optional<Predicate> parsePredicate(std::string_view text);
    // The key's value for the representation; none when nothing records it.
    static std::optional<bool> evaluateKey(std::string_view key,
                                           const platform::PlistValue::Dictionary& representation);
    // The recorded state's Boolean entries, read afresh.
    static std::unordered_map<std::string, bool> readCurrentState();
    static std::optional<std::string>
    readSidebarName(const platform::PaneBundle& bundle,
                    const platform::PlistValue::Dictionary& representation);
    static std::optional<platform::ContentType>
    readSidebarIcon(const platform::PlistValue::Dictionary& representation);
};

} // namespace bridges
