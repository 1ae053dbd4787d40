#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/pane_lookup.h"
#include "platform/desktop/settings_panes.h"
#include "platform/linux/gio/xdg_desktop_entries.h"

namespace platform::linux_desktop {

// The desktop's settings panels as desktop entries. The About and Software Update pages are the
// desktop's own applications for them (its counterparts of those places); a pane identifier with
// a row in the table of known identifiers stands for its candidates in order (none: no panel on
// this system); any other identifier is a desktop-file ID. A candidate counts when the first
// applications folder holding its ID has an application entry whose program is installed, is not
// deleted (Hidden) and shows on the current desktop (OnlyShowIn, NotShowIn). The folders and
// desktop names are read at every call.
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

// What reading one desktop entry as a settings pane gives: a pane, a deleted entry (Hidden=true,
// which masks later copies of its ID and is never listed) or no pane at all.
struct PaneEntryReading {
    enum class Kind { pane, deleted, other };
    Kind kind = Kind::other;
    PaneBundle bundle;
};

// Reads the entry's bytes with GKeyFile and GDesktopAppInfo. A pane is a Type=Application entry
// with "Settings" among its Categories or with X-KDE-AliasFor=systemsettings; its launch problem
// names a program that is not installed, or the key that keeps it off the desktops named. An
// unreadable, malformed or non-UTF-8 entry and one whose Exec cannot be parsed are no pane.
// Never runs anything.
PaneEntryReading readPaneEntry(std::string_view data, const DesktopEntryFile& file,
                               const std::vector<std::string>& desktops);

// The desktop's panels as the bundles of the settings-extension folder, found by the walk of the
// XDG data folders at every listing; every other folder holds none.
class DesktopEntrySettingsPanes : public SettingsPanes {
public:
    using DataFolders = std::function<std::vector<std::filesystem::path>()>;
    using Desktops = std::function<std::vector<std::string>()>;

    DesktopEntrySettingsPanes(DataFolders dataFolders, Desktops currentDesktops);
    // From the environment: XDG_DATA_HOME and XDG_DATA_DIRS, XDG_CURRENT_DESKTOP.
    DesktopEntrySettingsPanes();

    std::vector<PaneBundle> bundlesInFolder(std::string_view folderPath,
                                            std::string_view extension) override;
    std::optional<PaneBundle> bundleAt(const Url& url) override;
    std::int32_t settingsArchitecture() override;
    // The desktop declares no uniform types.
    std::optional<ContentType> contentType(std::string_view identifier) override;

    // Every panel in the walk's order.
    std::vector<PaneBundle> panels();

private:
    DataFolders dataFolders_;
    Desktops desktops_;
};

} // namespace platform::linux_desktop
