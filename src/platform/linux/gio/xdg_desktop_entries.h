#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/desktop_entries.h"

namespace platform::linux_desktop {

// The XDG data folders in their order: $XDG_DATA_HOME (default ~/.local/share), then each of
// $XDG_DATA_DIRS (default /usr/local/share:/usr/share). Relative entries are ignored, as the
// Base Directory rules say.
std::vector<std::filesystem::path> xdgDataFolders();

// One desktop-entry file found by the walk.
struct DesktopEntryFile {
    // The desktop-file ID: the path below "applications" with "/" turned into "-".
    std::string id;
    std::filesystem::path path;
    friend bool operator==(const DesktopEntryFile&, const DesktopEntryFile&) = default;
};

// The ".desktop" files of the "applications" folder of each data folder, in the folders'
// order and by name within a folder. The first folder holding an ID wins; a link to a folder
// is followed once (a visited set stops loops).
std::vector<DesktopEntryFile>
desktopEntryFiles(const std::vector<std::filesystem::path>& dataFolders);

// The largest entry file that is read; entries are small, and a bigger file is no entry.
inline constexpr std::size_t maximumDesktopEntrySize = 1 << 20;

// What reading an entry file gives: an application entry, a deleted entry (Hidden=true, which
// masks later copies of its ID) or nothing usable.
struct DesktopEntryReading {
    enum class Kind { application, deleted, unusable };
    Kind kind = Kind::unusable;
    DesktopEntry entry;
};
// Reads an entry from its bytes with GKeyFile and GDesktopAppInfo: only Type=Application entries
// whose program is installed (TryExec and Exec found on PATH) are applications; NoDisplay,
// OnlyShowIn and NotShowIn (for $XDG_CURRENT_DESKTOP) say whether it is shown. Never runs
// anything.
DesktopEntryReading readDesktopEntry(std::string_view data, const DesktopEntryFile& file);

// The Name of an entry in the user's language, from its bytes, whatever its type; none when it
// has none or the bytes are no entry.
std::optional<std::string> readDesktopEntryName(std::string_view data);

// An executable as the matching rule compares them: found on PATH when it is a bare name, with
// links resolved; the text as it is when it cannot be found.
std::string resolveProgram(const std::string& program);

// The desktop entries of the XDG folders, walked at every call. Files that have not changed
// since the last walk are not read again. May be called from any thread.
class XdgDesktopEntries : public DesktopEntries {
public:
    std::vector<DesktopEntry> entries() override;
    std::optional<std::string> shownName(const std::string& path) override;

private:
    struct Cached {
        std::string identity;
        std::string id;
        DesktopEntryReading reading;
    };
    std::mutex mutex_;
    std::map<std::filesystem::path, Cached> cache_;
};

} // namespace platform::linux_desktop
