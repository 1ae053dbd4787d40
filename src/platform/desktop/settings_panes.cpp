/*
 * Answers a pane's text and image lookups from the maps that its PaneBundle already holds, and
 * fetches SettingsPanes through facility().
 */
#include "platform/desktop/settings_panes.h"

#include "platform/system.h"
#include "platform/text/path_text.h"

namespace platform {

std::string PaneBundle::localizedStringForKey(std::string_view key,
                                              std::optional<std::string_view> value,
                                              std::optional<std::string_view> table) const {
    // An absent or empty table name counts as "Localizable"; any other name skips the stored
    // strings, even when they hold the key.
    bool defaultTable = !table || table->empty() || *table == "Localizable";
    if (defaultTable)
        if (auto it = localizedStrings.find(key); it != localizedStrings.end())
            return it->second;
    if (value && !value->empty())
        return std::string(*value);
    return std::string(key);
}

std::optional<Image> PaneBundle::imageForResource(std::string_view name) const {
    if (name.empty())
        return std::nullopt;
    if (auto it = imageResources.find(name); it != imageResources.end())
        return it->second;
    if (!path::pathExtension(name).empty())
        return std::nullopt;
    // The map is ordered by file name, so with "Icon.icns" and "Icon.png" stored, "Icon" gives the
    // .icns image.
    for (const auto& [file, image] : imageResources)
        if (path::deletingPathExtension(file) == name)
            return image;
    return std::nullopt;
}

SettingsPanes& settingsPanes() {
    return facility<SettingsPanes>();
}

} // namespace platform
