/*
 * Decides which entries of a mount table a user gets to see, and which file systems and GVfs
 * locations count as local. visibleMounts first merges the mounts that share a mount point, then
 * filters them through isShown, where mount options come before the tests of device, type and
 * place. The functions work on the table and context passed in, except that isSystemInternal asks
 * GIO about paths and types and rootGuessedName reads the system's own root mount.
 */
#include "platform/linux/gio/mount_visibility.h"

#include <algorithm>
#include <array>
#include <gio/gunixmounts.h>

namespace platform::linux_desktop {

namespace {

// True only for a path strictly inside the folder: with "/media", "/media/usb" passes, while
// "/media", "/media/" and "/mediafoo" do not. An empty folder is refused first, since an unset
// home folder would otherwise match every longer absolute path.
bool isBelow(std::string_view path, std::string_view folder) {
    if (folder.empty())
        return false;
    if (folder.ends_with('/'))
        folder.remove_suffix(1);
    return path.size() > folder.size() + 1 && path.starts_with(folder) &&
           path[folder.size()] == '/';
}

std::string_view parentOf(std::string_view path) {
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool isSystemInternal(const MountEntry& entry) {
    return g_unix_is_mount_path_system_internal(entry.mountPoint.c_str()) ||
           g_unix_is_system_fs_type(entry.type.c_str()) ||
           g_unix_is_system_device_path(entry.source.c_str());
}

// Where a file manager shows user mounts: removable media, the user's own mounts and FUSE
// mounts in the home folder. A folder whose name starts with a dot hides what is below it.
bool isInUserPlace(const MountEntry& entry, const MountContext& context) {
    std::string_view path = entry.mountPoint;
    if (path.find("/.") != std::string_view::npos)
        return false;
    // "/media/usb" has the parent "/media" and passes at once. "/media/user/usb" has the parent
    // "/media/user", which this process must be able to list, so another user's media stay hidden;
    // without an isReadable callback such a mount is hidden as well.
    if (isBelow(path, "/media")) {
        auto parent = parentOf(path);
        return !isBelow(parent, "/media") ||
               (context.isReadable && context.isReadable(std::string(parent)));
    }
    if (!context.userName.empty() && isBelow(path, "/run/media/" + context.userName))
        return true;
    return isBelow(path, context.homeFolder);
}

bool isShown(const MountEntry& entry, const MountContext& context) {
    // The order sets the priority: the root is left out whatever its options, x-gvfs-hide wins
    // over x-gvfs-show, and x-gvfs-show wins over the system and place tests below.
    if (entry.mountPoint == "/" || entry.hasOption("x-gvfs-hide"))
        return false;
    if (entry.hasOption("x-gvfs-show"))
        return true;
    return !isSystemInternal(entry) && isInUserPlace(entry, context);
}

} // namespace

std::vector<MountEntry> visibleMounts(const std::vector<MountEntry>& table,
                                      const MountContext& context) {
    // The last mount on a point is what a path there reaches.
    std::vector<MountEntry> visible;
    for (auto& entry : table) {
        auto it = std::find_if(visible.begin(), visible.end(), [&](const MountEntry& seen) {
            return seen.mountPoint == entry.mountPoint;
        });
        if (it != visible.end())
            *it = entry;
        else
            visible.push_back(entry);
    }
    // Filtering must follow the merge. If hidden entries were dropped first, a mount covered by a
    // hidden one would be listed although its path no longer reaches it.
    std::erase_if(visible, [&](const MountEntry& entry) { return !isShown(entry, context); });
    return visible;
}

std::optional<std::string> gvfsFolder(const std::vector<MountEntry>& table,
                                      const MountContext& context) {
    if (context.runtimeFolder.empty() || !context.runtimeFolder.starts_with('/'))
        return std::nullopt;
    auto folder = context.runtimeFolder;
    while (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    folder += "/gvfs";
    auto* mount = mountHolding(table, folder);
    // The folder must itself be a FUSE mount point; a plain directory named gvfs on a larger mount
    // does not count. A runtime folder "/run/user/1000/" is compared as "/run/user/1000/gvfs".
    if (!mount || mount->mountPoint != folder || !mount->type.starts_with("fuse"))
        return std::nullopt;
    return folder;
}

bool isLocalFileSystemType(std::string_view type) {
    // GVfs's FUSE folder holds network locations among others; what lies in it is judged by
    // its own name (isLocalGvfsLocation), never as a local file system.
    static constexpr std::array<std::string_view, 10> network = {
        "nfs",        "nfs4",  "cifs",        "smb3", "smbfs",
        "fuse.sshfs", "davfs", "fuse.davfs2", "afs",  "fuse.gvfsd-fuse"};
    // The match is exact and a type that is not listed counts as local, so "ext4" and an unknown
    // "fuse.x" both give true.
    return std::find(network.begin(), network.end(), type) == network.end();
}

std::optional<bool> isLocalGvfsLocation(std::string_view folderName) {
    static constexpr std::array<std::string_view, 15> network = {
        "smb-share", "smb-server", "sftp",       "ftp", "ftps",         "dav",  "davs",   "dav+sd",
        "davs+sd",   "afp-volume", "afp-server", "nfs", "google-drive", "http", "network"};
    static constexpr std::array<std::string_view, 7> local = {"mtp",  "gphoto2", "afc",  "archive",
                                                              "cdda", "burn",    "admin"};
    // "sftp:host=example.org" is cut to "sftp" and gives false, and "mtp:host=x" gives true. A
    // name without a colon has no scheme, so it gives none.
    auto colon = folderName.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    auto scheme = folderName.substr(0, colon);
    if (std::find(network.begin(), network.end(), scheme) != network.end())
        return false;
    if (std::find(local.begin(), local.end(), scheme) != local.end())
        return true;
    return std::nullopt;
}

std::optional<std::string> rootGuessedName() {
    GUnixMountEntry* entry = g_unix_mount_at("/", nullptr);
    if (!entry)
        return std::nullopt;
    // The guessed name is a separate allocation, so it outlives the entry freed next and needs its
    // own g_free.
    char* name = g_unix_mount_guess_name(entry);
    g_unix_mount_free(entry);
    if (!name)
        return std::nullopt;
    std::string text = name;
    g_free(name);
    return text;
}

} // namespace platform::linux_desktop
