#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Opening files and URLs through GIO, and what GIO knows of content types and their icons. A
// launch makes the application's Exec line into an argument vector: no shell ever runs.
namespace platform::linux_desktop {

// Opens the URI with the application the desktop chose for its type or scheme: none on
// success, else GIO's message.
std::optional<std::string> launchDefaultForURI(const std::string& uri);
// Starts the application that the desktop entry file describes: none on success, else the
// failure's text.
std::optional<std::string> launchDesktopEntry(const std::string& path);
// Whether a ".desktop" file is launched as its application rather than opened as a document:
// when it lies in an XDG "applications" folder or has its executable bit, as file managers
// require of an entry before they run it.
bool launchesAsApplication(const std::string& path,
                           const std::vector<std::filesystem::path>& dataFolders);

// Whether the file's name ends in ".desktop", in any case.
bool isDesktopEntryName(std::string_view path);

// The content type of a file from its name alone (no data is read); a folder is
// "inode/directory".
std::string contentTypeOfName(const std::string& path, bool isDirectory);
// The entry file of the default application for a content type or a URL scheme.
std::optional<std::string> defaultApplicationForType(const std::string& contentType);
std::optional<std::string> defaultApplicationForScheme(const std::string& scheme);

// The theme names of a content type's icon, best first.
std::vector<std::string> contentTypeIconNames(const std::string& contentType);
// The special folders (the desktop, documents, downloads, music, pictures, public, templates,
// videos, then the home folder) with their theme icons; the paths normalised without a trailing
// "/".
std::vector<std::pair<std::string, std::string>> specialFolderIcons();
// A path in that form.
std::string normalizedFolderPath(const std::string& path);

// The Icon key of a desktop entry: a theme name, or a file when it is an absolute path.
struct DesktopEntryIcon {
    std::optional<std::string> name;
    std::optional<std::string> file;
    friend bool operator==(const DesktopEntryIcon&, const DesktopEntryIcon&) = default;
};
DesktopEntryIcon desktopEntryIcon(std::string_view data);

} // namespace platform::linux_desktop
