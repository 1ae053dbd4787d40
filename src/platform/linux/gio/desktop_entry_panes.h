#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/pane_lookup.h"

namespace platform::linux_desktop {

// The desktop's settings panels as desktop entries. A pane identifier with a row in the table
// of known identifiers stands for its candidates in order (none: no panel on this system);
// any other identifier is a desktop-file ID. A candidate counts when the first applications
// folder holding its ID has an application entry whose program is installed, is not deleted
// (Hidden) and shows on the current desktop (OnlyShowIn, NotShowIn). The folders and desktop
// names are read at every call.
class DesktopEntryPanes : public PaneLookup {
public:
    using Folders = std::function<std::vector<std::filesystem::path>()>;
    using Desktops = std::function<std::vector<std::string>()>;

    // The applications folders to search, in order, and the current desktop's names.
    DesktopEntryPanes(Folders applicationFolders, Desktops currentDesktops);
    // From the environment: XDG_DATA_HOME and XDG_DATA_DIRS, XDG_CURRENT_DESKTOP.
    DesktopEntryPanes();

    bool hasPanel(std::string_view identifier) override;
    std::expected<void, Failure> openPanel(std::string_view identifier) override;

    // The desktop-file IDs that may stand for the identifier, in the order they are tried.
    static std::vector<std::string> candidateIDs(std::string_view identifier);
    // The entry file of the first candidate that counts; none when there is none.
    std::optional<std::filesystem::path> panelEntry(std::string_view identifier);

private:
    Folders folders_;
    Desktops desktops_;
};

// The entry file of the first of the desktop-file IDs whose entry counts, as a panel's
// candidates do: the first of the folders that holds the ID has an application entry whose
// program is installed, not deleted, shown on one of the desktops. None when none counts.
std::optional<std::filesystem::path>
firstShownEntry(const std::vector<std::string>& ids,
                const std::vector<std::filesystem::path>& applicationFolders,
                const std::vector<std::string>& desktops);

// The "applications" folder of each XDG data folder, in their order.
std::vector<std::filesystem::path> xdgApplicationFolders();
// The names in $XDG_CURRENT_DESKTOP, in order.
std::vector<std::string> xdgCurrentDesktops();
// The file in an applications folder that holds the desktop-file ID (a "-" of the ID may stand
// for a sub-folder); none when the folder does not hold it.
std::optional<std::filesystem::path> desktopEntryFile(const std::filesystem::path& folder,
                                                      std::string_view id);

} // namespace platform::linux_desktop
