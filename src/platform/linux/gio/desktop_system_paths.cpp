/*
 * Replaces the fixed paths of certain system applications with the desktop entry files that stand
 * for them here, and keeps each match for later calls.
 */
#include "platform/linux/gio/desktop_system_paths.h"

#include "platform/linux/gio/desktop_counterparts.h"
#include "platform/linux/gio/desktop_entry_panes.h"

namespace platform::linux_desktop {

const std::vector<FixedApplication>& fixedApplications() {
    static const std::vector<FixedApplication> table{
        {"/System/Applications/System Settings.app", "Settings", SystemPlace::settings},
        {"/System/Applications/App Store.app", "Software", SystemPlace::softwareCenter},
        {"/System/Library/CoreServices/Dock.app", "Dock", std::nullopt},
        {"/System/Applications/Shortcuts.app", "Shortcuts", std::nullopt},
        {"/System/Library/ExtensionKit/Extensions/SoftwareUpdateSettingsExtension.appex",
         "Software Update", std::nullopt},
        {"/System/Library/ExtensionKit/Extensions/Network.appex", "Network Settings", std::nullopt},
    };
    return table;
}

// The pointer refers into the static table, so it stays valid for the life of the program; the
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
    // A row without a place, such as the Dock's, serves only for its name; its path comes back
    // unchanged, like an unknown one.
    if (!application || !application->place)
        return std::string(fixedPath);
    // Held during the search too, so two threads asking at once do not both look for the same
    // entry.
    std::lock_guard lock(mutex_);
    if (auto it = found_.find(fixedPath); it != found_.end())
        return it->second;
    auto counterpart = findCounterpart(*application->place, folders_(), desktops_());
    if (!counterpart)
        return std::string(fixedPath);
    auto resolved = counterpart->entry.string();
    // Only a success is stored. It is not checked again, so the path stays the same even if the
    // entry is later removed.
    found_.emplace(std::string(fixedPath), resolved);
    return resolved;
}

} // namespace platform::linux_desktop
