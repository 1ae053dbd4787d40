/*
 * Maps the fixed paths of system applications to desktop entry files through a static table.
 * resolve returns a path that is not in the table, or has no entry IDs, without taking the lock;
 * the others go through firstShownEntry once and are then answered from found_.
 */
#include "platform/linux/gio/desktop_system_paths.h"

#include "platform/linux/gio/desktop_entry_panes.h"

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

// The pointer leads into the static table, so it stays valid and the caller does not own it. The
// path must match exactly.
const FixedApplication* fixedApplication(std::string_view fixedPath) {
    for (auto& application : fixedApplications())
        if (application.fixedPath == fixedPath)
            return &application;
    return nullptr;
}

DesktopSystemPaths::DesktopSystemPaths(Folders applicationFolders, Desktops currentDesktops)
    : folders_(std::move(applicationFolders)), desktops_(std::move(currentDesktops)) {}

DesktopSystemPaths::DesktopSystemPaths()
    : DesktopSystemPaths(xdgApplicationFolders, xdgCurrentDesktops) {}

std::string DesktopSystemPaths::resolve(std::string_view fixedPath) const {
    auto* application = fixedApplication(fixedPath);
    if (!application || application->entryIDs.empty())
        return std::string(fixedPath);
    // The lock is held during the search too, so threads asking for the same path search only
    // once. The folder and desktop callbacks run under it and must not come back here, since the
    // mutex is not recursive.
    std::lock_guard lock(mutex_);
    if (auto it = found_.find(fixedPath); it != found_.end())
        return it->second;
    std::string resolved(fixedPath);
    std::vector<std::string> ids(application->entryIDs.begin(), application->entryIDs.end());
    if (auto file = firstShownEntry(ids, folders_(), desktops_()))
        resolved = file->string();
    // A path with no matching entry is stored unchanged, so a search that found nothing is not
    // repeated either.
    found_.emplace(std::string(fixedPath), resolved);
    return resolved;
}

} // namespace platform::linux_desktop
