#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/desktop_entries.h"
#include "platform/files/system_paths.h"

namespace platform::linux_desktop {

// One of the system's own applications at its fixed location, and the desktop entries that
// stand for it here, in order of preference.
struct FixedApplication {
    std::string_view fixedPath;
    // What the user knows it as.
    std::string_view name;
    std::vector<std::string_view> entryIDs;
};
const std::vector<FixedApplication>& fixedApplications();
const FixedApplication* fixedApplication(std::string_view fixedPath);

// The names of $XDG_CURRENT_DESKTOP, in order.
std::vector<std::string> currentDesktops();
// Whether an entry shows on these desktops, as the Desktop Entry rules say of OnlyShowIn and
// NotShowIn: the first desktop named in either list decides; with none named, an entry with an
// OnlyShowIn list does not show.
bool showsOnDesktops(std::string_view entryData, const std::vector<std::string>& desktops);

// Fixed paths as written, except the system's applications: each is the file of the first
// installed desktop entry that stands for it and shows on this desktop, found once; with none
// it stays as written, where nothing exists.
class DesktopSystemPaths : public SystemPaths {
public:
    explicit DesktopSystemPaths(DesktopEntries& entries) : entries_(entries) {}
    std::string resolve(std::string_view fixedPath) const override;

private:
    DesktopEntries& entries_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::string, std::less<>> found_;
};

} // namespace platform::linux_desktop
