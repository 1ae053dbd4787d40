#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/system_places.h"

namespace platform::linux_desktop {

// A desktop entry that can stand for one of the system's places, and how it opens that place.
struct CounterpartCandidate {
    std::string_view id;
    // The desktop it comes with, as XDG_CURRENT_DESKTOP names it; empty for one of none.
    std::string_view desktop;
    // Given to its program after the entry's own arguments, to open the right page.
    std::vector<std::string_view> arguments;
};

// The desktop entries that may stand for the place, in table order: GNOME's first, then KDE
// Plasma's, Xfce's and the other desktops'. Empty for a place no desktop here has.
const std::vector<CounterpartCandidate>& counterpartCandidates(SystemPlace place);
// The candidates in the order they are tried: those of the current desktops first, in the order
// of XDG_CURRENT_DESKTOP, then the others in table order.
std::vector<CounterpartCandidate> orderedCandidates(SystemPlace place,
                                                    const std::vector<std::string>& desktops);

// The entry that stands for a place here, and the arguments it is started with.
struct FoundCounterpart {
    std::filesystem::path entry;
    std::vector<std::string> arguments;
};
// The first candidate, in that order, whose entry counts as a settings panel's does (installed,
// not deleted, shown on these desktops). None when none counts.
std::optional<FoundCounterpart>
findCounterpart(SystemPlace place, const std::vector<std::filesystem::path>& applicationFolders,
                const std::vector<std::string>& desktops);
// Starts the entry through GIO, without a shell; with arguments, its Exec line gets them in
// place of its file and URL codes. None on success, else the failure's text.
std::optional<std::string> launchCounterpart(const FoundCounterpart& counterpart);

// The standard paths of the two tools.
inline constexpr std::string_view networkLocationsToolPath = "/usr/sbin/scselect";
inline constexpr std::string_view shortcutsToolPath = "/usr/bin/shortcuts";

// The places as this desktop has them: the desktop's own applications found among its entries
// at every call; no Dock; the locations and shortcuts tools where they are executable files.
class DesktopSystemPlaces : public SystemPlaces {
public:
    using Folders = std::function<std::vector<std::filesystem::path>()>;
    using Desktops = std::function<std::vector<std::string>()>;

    DesktopSystemPlaces(Folders applicationFolders, Desktops currentDesktops);
    // From the environment: XDG_DATA_HOME and XDG_DATA_DIRS, XDG_CURRENT_DESKTOP.
    DesktopSystemPlaces();
    bool has(SystemPlace place) override;

    // The tools' paths, the standard ones unless a test runs stand-ins.
    std::string networkLocationsTool{networkLocationsToolPath};
    std::string shortcutsTool{shortcutsToolPath};

private:
    Folders folders_;
    Desktops desktops_;
};

} // namespace platform::linux_desktop
