#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/system_places.h"
#include "platform/files/system_paths.h"

namespace platform::linux_desktop {

// One of the system's own applications at its fixed location, and the place whose counterpart
// stands for it here (none: nothing does).
struct FixedApplication {
    std::string_view fixedPath;
    // What the user knows it as.
    std::string_view name;
    std::optional<SystemPlace> place;
};
const std::vector<FixedApplication>& fixedApplications();
const FixedApplication* fixedApplication(std::string_view fixedPath);

// Fixed paths as written, except the system's applications: each is the file of its place's
// counterpart (the first desktop entry that stands for it and counts as a settings panel's does:
// installed, not deleted, shown on this desktop), kept once found; with none it stays as
// written, where nothing exists, and is looked for again at the next call.
class DesktopSystemPaths : public SystemPaths {
public:
    using Folders = std::function<std::vector<std::filesystem::path>()>;
    using Desktops = std::function<std::vector<std::string>()>;

    // The applications folders to search, in order, and the current desktop's names.
    DesktopSystemPaths(Folders applicationFolders, Desktops currentDesktops);
    // From the environment: XDG_DATA_HOME and XDG_DATA_DIRS, XDG_CURRENT_DESKTOP.
    DesktopSystemPaths();
    std::string resolve(std::string_view fixedPath) const override;

private:
    Folders folders_;
    Desktops desktops_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::string, std::less<>> found_;
};

} // namespace platform::linux_desktop
