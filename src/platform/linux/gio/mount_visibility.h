#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_resources.h"

namespace platform::linux_desktop {

// What the filter needs to know of the user and the file system.
struct MountContext {
    std::string userName;
    std::string homeFolder;
    // $XDG_RUNTIME_DIR, where GVfs mounts its FUSE folder; empty when unset.
    std::string runtimeFolder;
    // Whether this process may list the folder (read and search).
    std::function<bool(const std::string& folder)> isReadable;
};

// The mounts that a file manager shows, in the table's order, without the root (which the
// volume list puts first itself). A mount point mounted over is listed once, where it first
// appears, with what was mounted last.
std::vector<MountEntry> visibleMounts(const std::vector<MountEntry>& table,
                                      const MountContext& context);

// The GVfs FUSE folder ($XDG_RUNTIME_DIR/gvfs) when the table holds its mount.
std::optional<std::string> gvfsFolder(const std::vector<MountEntry>& table,
                                      const MountContext& context);

// Whether a mount of the type is on this computer: false for the network file systems.
bool isLocalFileSystemType(std::string_view type);
// Whether a folder of the GVfs FUSE folder, named for its location ("sftp:host=example.org"),
// is on this computer; none for a scheme that is not known.
std::optional<bool> isLocalGvfsLocation(std::string_view folderName);

// The name a file manager gives a folder of the GVfs FUSE folder, from its location's fields
// ("smb-share:server=nas,share=music" is "music on nas"): the share or volume on its host, else
// the user on the host, else the host; none when the name holds no host.
std::optional<std::string> gvfsLocationName(std::string_view folderName);
// The name GIO's volume monitor gives the mount whose root is the folder; none when it knows no
// such mount (GVfs not running). Main thread.
std::optional<std::string> gioMountName(const std::string& folder);

// The root's name when it has no label, as GIO names it ("Filesystem root" in English).
std::optional<std::string> rootGuessedName();

} // namespace platform::linux_desktop
