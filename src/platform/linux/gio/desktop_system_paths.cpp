#include "platform/linux/gio/desktop_system_paths.h"

#include <algorithm>
#include <cstdlib>
#include <glib.h>

#include "platform/files/file_contents.h"
#include "platform/linux/gio/xdg_desktop_entries.h"

namespace platform::linux_desktop {

const std::vector<FixedApplication>& fixedApplications() {
    static const std::vector<FixedApplication> table{
        {"/System/Applications/System Settings.app",
         "System Settings",
         {"org.gnome.Settings.desktop", "systemsettings.desktop", "xfce-settings-manager.desktop"}},
        {"/System/Applications/App Store.app",
         "App Store",
         {"org.gnome.Software.desktop", "org.kde.discover.desktop"}},
        {"/System/Library/CoreServices/Dock.app", "Dock", {}},
        {"/System/Applications/Shortcuts.app", "Shortcuts", {}},
        {"/System/Library/ExtensionKit/Extensions/SoftwareUpdateSettingsExtension.appex",
         "Software Update",
         {}},
        {"/System/Library/ExtensionKit/Extensions/Network.appex", "Network", {}},
    };
    return table;
}

const FixedApplication* fixedApplication(std::string_view fixedPath) {
    for (auto& application : fixedApplications())
        if (application.fixedPath == fixedPath)
            return &application;
    return nullptr;
}

std::vector<std::string> currentDesktops() {
    std::vector<std::string> names;
    const char* value = std::getenv("XDG_CURRENT_DESKTOP");
    std::string_view text = value ? value : "";
    while (!text.empty()) {
        auto colon = text.find(':');
        auto name = text.substr(0, colon);
        if (!name.empty())
            names.emplace_back(name);
        text = colon == std::string_view::npos ? std::string_view() : text.substr(colon + 1);
    }
    return names;
}

bool showsOnDesktops(std::string_view entryData, const std::vector<std::string>& desktops) {
    GKeyFile* file = g_key_file_new();
    if (!g_key_file_load_from_data(file, entryData.data(), entryData.size(), G_KEY_FILE_NONE,
                                   nullptr)) {
        g_key_file_free(file);
        return false;
    }
    auto list = [&](const char* key) {
        std::vector<std::string> values;
        if (gchar** items =
                g_key_file_get_string_list(file, G_KEY_FILE_DESKTOP_GROUP, key, nullptr, nullptr)) {
            for (gchar** item = items; *item; ++item)
                values.emplace_back(*item);
            g_strfreev(items);
        }
        return values;
    };
    bool hasOnly = g_key_file_has_key(file, G_KEY_FILE_DESKTOP_GROUP, "OnlyShowIn", nullptr);
    auto only = list("OnlyShowIn");
    auto never = list("NotShowIn");
    g_key_file_free(file);
    auto contains = [](const std::vector<std::string>& values, const std::string& name) {
        return std::find(values.begin(), values.end(), name) != values.end();
    };
    for (auto& desktop : desktops) {
        if (contains(only, desktop))
            return true;
        if (contains(never, desktop))
            return false;
    }
    return !hasOnly;
}

std::string DesktopSystemPaths::resolve(std::string_view fixedPath) const {
    auto* application = fixedApplication(fixedPath);
    if (!application || application->entryIDs.empty())
        return std::string(fixedPath);
    std::lock_guard lock(mutex_);
    if (auto it = found_.find(fixedPath); it != found_.end())
        return it->second;
    std::string resolved(fixedPath);
    auto entries = entries_.entries();
    auto desktops = currentDesktops();
    for (auto id : application->entryIDs) {
        auto entry = std::find_if(entries.begin(), entries.end(),
                                  [&](const DesktopEntry& e) { return e.id == id; });
        if (entry == entries.end())
            continue;
        auto data = readSmallRegularFile(entry->file, maximumDesktopEntrySize);
        if (data && showsOnDesktops(*data, desktops)) {
            resolved = entry->file;
            break;
        }
    }
    found_.emplace(std::string(fixedPath), resolved);
    return resolved;
}

} // namespace platform::linux_desktop
