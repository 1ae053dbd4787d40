/*
 * Decides which mounts a user should see and what to call them. The visibility part works on a
 * mount table and a context given by the caller: covered mounts are dropped first, then options,
 * GIO's lists of system mounts and the mount's location decide. The GVfs part finds the FUSE
 * folder in the same table and reads the names of the folders in it, from which come locality and
 * a readable title. The last two functions ask GIO itself for names, and release each object and
 * string they receive.
 */
#include "platform/linux/gio/mount_visibility.h"

#include <algorithm>
#include <array>
#include <gio/gio.h>
#include <gio/gunixmounts.h>
#include <map>

#include "platform/files/file_system_path.h"
#include "platform/text/text.h"

namespace platform::linux_desktop {

namespace {

// True only for paths strictly inside the folder, compared at a slash: "/media/usb" is below
// "/media", while "/media" itself and "/mediaset/a" are not. An empty folder contains nothing, so
// an unknown home folder matches no mount.
bool isBelow(std::string_view path, std::string_view folder) {
    if (folder.empty())
        return false;
    if (folder.ends_with('/'))
        folder.remove_suffix(1);
    return path.size() > folder.size() + 1 && path.starts_with(folder) &&
           path[folder.size()] == '/';
}

// Works on the text alone: "/media/usb" gives "/media", and "/media" gives "/".
std::string_view parentOf(std::string_view path) {
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

// One match is enough: the mount point, the file system type or the source device.
bool isSystemInternal(const MountEntry& entry) {
    return g_unix_is_mount_path_system_internal(entry.mountPoint.c_str()) ||
           g_unix_is_system_fs_type(entry.type.c_str()) ||
           g_unix_is_system_device_path(entry.source.c_str());
}

// Where a file manager shows user mounts: removable media, the user's own mounts and FUSE
// mounts in the home folder. A folder whose name starts with a dot hides what is below it.
bool isInUserPlace(const MountEntry& entry, const MountContext& context) {
    std::string_view path = entry.mountPoint;
    // Looks at the whole path, so a dot folder at any depth hides the mount.
    if (path.find("/.") != std::string_view::npos)
        return false;
    if (isBelow(path, "/media")) {
        // A mount directly in /media is shown at once. For "/media/me/usb" the parent "/media/me"
        // lies below /media, so it must be readable, which leaves out another user's media.
        // Without an isReadable callback such a mount is not shown.
        auto parent = parentOf(path);
        return !isBelow(parent, "/media") ||
               (context.isReadable && context.isReadable(std::string(parent)));
    }
    // The user name is tested first, because an empty one would make this the folder of all users.
    if (!context.userName.empty() && isBelow(path, "/run/media/" + context.userName))
        return true;
    return isBelow(path, context.homeFolder);
}

bool isShown(const MountEntry& entry, const MountContext& context) {
    // The order sets the priority: the root and x-gvfs-hide win over x-gvfs-show, which in turn
    // overrides the system and location tests below.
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
    // A later mount takes the position of the earlier one on the same point, so the result keeps
    // the order in which the points first appear.
    for (auto& entry : table) {
        auto it = std::find_if(visible.begin(), visible.end(), [&](const MountEntry& seen) {
            return seen.mountPoint == entry.mountPoint;
        });
        if (it != visible.end())
            *it = entry;
        else
            visible.push_back(entry);
    }
    // Filtering comes after the replacement: done before, a mount covered by a hidden one would
    // still be listed.
    std::erase_if(visible, [&](const MountEntry& entry) { return !isShown(entry, context); });
    return visible;
}

std::optional<std::string> gvfsFolder(const std::vector<MountEntry>& table,
                                      const MountContext& context) {
    if (context.runtimeFolder.empty() || !context.runtimeFolder.starts_with('/'))
        return std::nullopt;
    auto folder = context.runtimeFolder;
    // "/run/user/1000/" becomes "/run/user/1000", so that the folder below compares equal to a
    // mount point.
    while (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    folder += "/gvfs";
    auto* mount = mountHolding(table, folder);
    // The mount must sit on the folder itself; a mount that merely holds it, such as the runtime
    // folder's own, means that GVfs's FUSE mount is not there.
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
    // Types are compared whole, and one that is not listed counts as local.
    return std::find(network.begin(), network.end(), type) == network.end();
}

std::optional<bool> isLocalGvfsLocation(std::string_view folderName) {
    static constexpr std::array<std::string_view, 15> network = {
        "smb-share", "smb-server", "sftp",       "ftp", "ftps",         "dav",  "davs",   "dav+sd",
        "davs+sd",   "afp-volume", "afp-server", "nfs", "google-drive", "http", "network"};
    static constexpr std::array<std::string_view, 7> local = {"mtp",  "gphoto2", "afc",  "archive",
                                                              "cdda", "burn",    "admin"};
    // The scheme is what precedes the first colon: "smb-share:server=nas,share=docs" gives
    // "smb-share", so false. No colon or an unlisted scheme gives none, which leaves the decision
    // to the caller.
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

// Builds a title from the fields: "smb-share:server=nas,share=docs" gives "docs on nas",
// "sftp:host=box,user=me" gives "me on box", and "sftp:host=box" gives "box". Without a host there
// is no title.
std::optional<std::string> gvfsLocationName(std::string_view folderName) {
    auto colon = folderName.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    // Fields "key=value", separated by commas; GVfs escapes the characters of a value that
    // would break them as "%XX".
    std::map<std::string, std::string, std::less<>> fields;
    auto rest = folderName.substr(colon + 1);
    while (!rest.empty()) {
        auto comma = rest.find(',');
        auto field = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        auto equals = field.find('=');
        if (equals == std::string_view::npos)
            continue;
        // Decoded only after the split, so an escaped comma or equals sign stays part of its
        // value. A repeated key keeps its last value.
        fields[std::string(field.substr(0, equals))] =
            text::lossyUtf8(percentDecodedBytes(field.substr(equals + 1)));
    }
    // Takes the first key that has a value; an empty value counts as absent.
    auto value = [&](std::initializer_list<std::string_view> keys) -> std::optional<std::string> {
        for (auto key : keys)
            if (auto it = fields.find(key); it != fields.end() && !it->second.empty())
                return it->second;
        return std::nullopt;
    };
    auto host = value({"server", "host"});
    if (!host)
        return std::nullopt;
    if (auto share = value({"share", "volume"}))
        return *share + " on " + *host;
    if (auto user = value({"user"}))
        return *user + " on " + *host;
    return host;
}

std::optional<std::string> gioMountName(const std::string& folder) {
    GVolumeMonitor* monitor = g_volume_monitor_get();
    if (!monitor)
        return std::nullopt;
    std::optional<std::string> name;
    // The list and a reference to each mount in it belong to the caller, so both are released
    // after the loop, also when it stops early at a match.
    GList* mounts = g_volume_monitor_get_mounts(monitor);
    for (GList* item = mounts; item && !name; item = item->next) {
        auto* mount = G_MOUNT(item->data);
        GFile* root = g_mount_get_root(mount);
        // Null for a mount without a local path, which then cannot match. The comparison is of
        // exact text, so the folder must be written as GIO writes it.
        char* path = root ? g_file_get_path(root) : nullptr;
        if (path && folder == path)
            if (char* shown = g_mount_get_name(mount)) {
                if (*shown)
                    name = shown;
                g_free(shown);
            }
        g_free(path);
        if (root)
            g_object_unref(root);
    }
    g_list_free_full(mounts, g_object_unref);
    g_object_unref(monitor);
    return name;
}

std::optional<std::string> rootGuessedName() {
    GUnixMountEntry* entry = g_unix_mount_at("/", nullptr);
    if (!entry)
        return std::nullopt;
    char* name = g_unix_mount_guess_name(entry);
    // The guessed name is a string of its own, so the entry can be freed before it is used.
    g_unix_mount_free(entry);
    if (!name)
        return std::nullopt;
    std::string text = name;
    g_free(name);
    return text;
}

} // namespace platform::linux_desktop
