/*
 * Opens the bundled read-me: the installed one when the user cannot write to it, otherwise a
 * write-protected copy in the user's cache folder. openReadMe asks readMeURLToOpen, which looks
 * the resource up, tests it, and then reuses the earlier copy or makes a new one. The lookup's
 * result and the copy's URL are shared through one state object that belongs to the current
 * system.
 */
#include "settings/read_me_button.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/defaults/bundle.h"
#include "platform/desktop/workspace.h"
#include "platform/files/file_operations.h"
#include "platform/files/file_system_path.h"
#include "platform/files/home_directory.h"
#include "platform/system.h"
#include "system/read_only_volume.h"

namespace settings {

using platform::Url;

namespace {

// Kept while the system is installed, like the process's own values.
struct ReadMeState {
    // Two levels: the outer one is empty until the lookup has run, the inner one is empty when the
    // lookup found nothing.
    std::optional<std::optional<Url>> resource;
    std::optional<Url> copy;
};

ReadMeState& readMeState() {
    return platform::System::current().sharedInstance<ReadMeState>(
        [] { return std::make_unique<ReadMeState>(); });
}

// The write bit that applies to this process: the owner's, the group's or the others'.
bool userMayWrite(const struct stat& status) {
    // The first class that matches decides alone, as in the system's own permission check: for a
    // file with mode 0464, its owner gets false here even if a group of theirs may write.
    if (status.st_uid == geteuid())
        return status.st_mode & S_IWUSR;
    // The first call only asks for the number of groups. A failure returns -1, which is raised to
    // 0 before the cast would turn it into a huge size.
    std::vector<gid_t> groups(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
    groups.resize(static_cast<std::size_t>(
        std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    if (status.st_gid == getegid() ||
        std::find(groups.begin(), groups.end(), status.st_gid) != groups.end())
        return status.st_mode & S_IWGRP;
    return status.st_mode & S_IWOTH;
}

Url urlForPath(const std::filesystem::path& path) {
    std::error_code error;
    return Url::fileURLWithPath(path.string(), std::filesystem::is_directory(path, error));
}

} // namespace

const std::optional<Url>& readMeResourceURL() {
    auto& state = readMeState();
    if (!state.resource) {
        auto path = platform::mainBundle().urlForResource("Pomodeck Revela Read Me", "html");
        // A miss is stored as well, so the bundle is not searched again on the next call.
        state.resource = path ? std::optional<Url>(urlForPath(*path)) : std::nullopt;
    }
    return *state.resource;
}

std::optional<Url>& readMeCopyURL() {
    return readMeState().copy;
}

std::optional<Url> readMeURLToOpen() {
    const auto& resource = readMeResourceURL();
    if (!resource)
        return std::nullopt;
    // The volume test comes first because a true answer saves walking the whole tree.
    if (bridges::isOnReadOnlyVolume(*resource) == true || isReadOnlyForUser(*resource))
        return resource;
    auto& copy = readMeCopyURL();
    std::error_code error;
    // The copy may have been deleted from the cache since it was made; then, or when the check
    // fails, a new one is made.
    if (copy && std::filesystem::exists(platform::fileSystemPath(*copy), error))
        return copy;
    // A failed attempt stores none, so the next call tries again.
    copy = makeReadOnlyReadMeCopy(*resource);
    return copy ? copy : resource;
}

bool isReadOnlyForUser(const Url& root) {
    for (const auto& item : platform::file_operations::walkItems(platform::fileSystemPath(root))) {
        struct stat status {};
        // An item that cannot be examined counts as changeable, which leads the caller to make a
        // copy.
        if (lstat(item.c_str(), &status) != 0)
            return false;
        if (!S_ISLNK(status.st_mode) && userMayWrite(status))
            return false;
    }
    return true;
}

std::optional<Url> makeReadOnlyReadMeCopy(const Url& source) {
    // Not the system's temporary folder: applications confined to the user's own files cannot
    // read it.
    std::error_code error;
    auto cache = std::filesystem::path(platform::userCacheDirectory()) / "pomodeck-revela";
    std::filesystem::create_directories(cache, error);
    if (error)
        return std::nullopt;
    std::string pattern = (cache / "read-me-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer that ends in
    // a null character.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (!mkdtemp(name.data()))
        return std::nullopt;
    std::filesystem::path folder(name.data());
    auto sourcePath = std::filesystem::path(platform::fileSystemPath(source));
    auto destination = folder / sourcePath.filename();
    // Links inside the read-me stay links; none is followed out of it.
    std::filesystem::copy(sourcePath, destination,
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::copy_symlinks,
                          error);
    if (error) {
        // A copy that broke off halfway is removed with its folder, so no partial read-me stays
        // behind.
        std::filesystem::remove_all(folder, error);
        return std::nullopt;
    }
    auto copy = urlForPath(destination);
    // This has to follow the copying, since files cannot normally be added to a folder without its
    // write bit.
    removeWritePermissions(copy);
    return copy;
}

void removeWritePermissions(const Url& root) {
    auto rootPath = std::filesystem::path(platform::fileSystemPath(root));
    std::vector<std::filesystem::path> items{rootPath};
    std::error_code error;
    std::filesystem::recursive_directory_iterator walk(rootPath, error), end;
    for (; !error && walk != end; walk.increment(error))
        items.push_back(walk->path());
    for (const auto& item : items) {
        struct stat status {};
        // chmod follows links; a link here could change a file outside the copy.
        if (lstat(item.c_str(), &status) != 0 || S_ISLNK(status.st_mode))
            continue;
        // The first mask drops the file type bits that lstat reports beside the permissions; the
        // second clears all three write bits, so 0644 becomes 0444 and 0755 becomes 0555.
        chmod(item.c_str(), status.st_mode & 07777 & ~mode_t{0222});
    }
}

void openReadMe() {
    if (auto url = readMeURLToOpen())
        platform::workspace().openURL(*url);
}

} // namespace settings
