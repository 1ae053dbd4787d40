/*
 * Checks which rows of a mount table count as volumes for the user, and how GVfs folder names are
 * turned into titles and sorted into local and remote. Each table is text put together by line(),
 * parsed by parseMountInfo and filtered by visibleMounts with the fixed user of context(). User,
 * folders and readability all come in through that context, so the expected results do not depend
 * on who runs the tests.
 */
#include <gtest/gtest.h>

#include "platform/linux/gio/mount_visibility.h"

using platform::MountEntry;
using platform::parseMountInfo;
using platform::linux_desktop::gvfsFolder;
using platform::linux_desktop::gvfsLocationName;
using platform::linux_desktop::isLocalFileSystemType;
using platform::linux_desktop::isLocalGvfsLocation;
using platform::linux_desktop::MountContext;
using platform::linux_desktop::visibleMounts;

namespace {

MountContext context() {
    MountContext c;
    c.userName = "ann";
    c.homeFolder = "/home/ann";
    c.runtimeFolder = "/run/user/1000";
    // Only the folder itself is unreadable. For "/media/bob/Stick" this function would say yes, so
    // the mount is hidden only if its parent folder is asked about.
    c.isReadable = [](const std::string& folder) { return folder != "/media/bob"; };
    return c;
}

// line(2, "/media/USB", "vfat", "/dev/sdb1") gives "2 1 8:2 / /media/USB rw,relatime shared:1 -
// vfat /dev/sdb1 rw". The optional field "shared:1" stands before the dash, so the type has to be
// found from the dash and not by counting fields. Options before the dash belong to the mount,
// those after it to the file system.
std::string line(int id, const std::string& point, const std::string& type,
                 const std::string& source, const std::string& options = "rw,relatime",
                 const std::string& superOptions = "rw") {
    return std::to_string(id) + " 1 8:" + std::to_string(id) + " / " + point + " " + options +
           " shared:1 - " + type + " " + source + " " + superOptions + "\n";
}

// Keeps the order in which visibleMounts returns the entries, which the overmount case relies on.
std::vector<std::string> shown(const std::string& table) {
    std::vector<std::string> points;
    for (auto& entry : visibleMounts(parseMountInfo(table), context()))
        points.push_back(entry.mountPoint);
    return points;
}

// "/run/media/annie" and "/home/annex" begin like the user's own folders, so they catch a
// comparison that does not stop at a slash. A component starting with a dot hides a mount at any
// depth below the home folder. "/mnt/data" appears twice: hidden by its place, then shown by its
// option.
TEST(MountVisibility, ShowsWhatAFileManagerShows) {
    struct Case {
        std::string table;
        std::vector<std::string> shown;
    };
    // The show option is given among the mount's options and the hide option among the file
    // system's, so both fields have to be read. Of the rows A, B, A the result is A, B.
    for (auto& c : std::vector<Case>{
             // The root is listed by the volume list itself.
             {line(1, "/", "ext4", "/dev/sda1"), {}},
             {line(2, "/media/ann/USB", "vfat", "/dev/sdb1"), {"/media/ann/USB"}},
             {line(2, "/media/USB", "vfat", "/dev/sdb1"), {"/media/USB"}},
             // Another user's media folder cannot be read; their /run/media is theirs.
             {line(2, "/media/bob/Stick", "vfat", "/dev/sdb1"), {}},
             {line(2, "/run/media/ann/Disk", "ext4", "/dev/sdc1"), {"/run/media/ann/Disk"}},
             {line(2, "/run/media/bob/Disk", "ext4", "/dev/sdc1"), {}},
             {line(2, "/run/media/annie/Disk", "ext4", "/dev/sdc1"), {}},
             {line(2, "/home/ann/remote", "fuse.sshfs", "ann@host:/srv"), {"/home/ann/remote"}},
             {line(2, "/home/ann/.cache/doc", "fuse.portal", "portal"), {}},
             {line(2, "/home/ann/mnt/.hidden/x", "ext4", "/dev/sdd1"), {}},
             {line(2, "/home/annex/disk", "ext4", "/dev/sdd1"), {}},
             {line(2, "/mnt/data", "ext4", "/dev/sdd1"), {}},
             // System mounts, by path, type or device.
             {line(2, "/boot/efi", "vfat", "/dev/sda2"), {}},
             {line(2, "/home/ann/proc", "proc", "proc"), {}},
             {line(2, "/media/ann/swap", "ext4", "none") +
                  line(3, "/home/ann/auto", "autofs", "systemd-1"),
              {}},
             // The options of the fstab line decide first.
             {line(2, "/mnt/data", "ext4", "/dev/sdd1", "rw,x-gvfs-show"), {"/mnt/data"}},
             {line(2, "/media/ann/USB", "vfat", "/dev/sdb1", "rw", "rw,x-gvfs-hide"), {}},
             {line(2, "/srv/share", "nfs4", "server:/share", "rw,x-gvfs-show,x-gvfs-name=Share"),
              {"/srv/share"}},
             // Escapes in the mount point.
             {line(2, "/media/ann/My\\040Disk", "exfat", "/dev/sdb1"), {"/media/ann/My Disk"}},
             // A point mounted over is listed once, in its first place.
             {line(2, "/media/ann/A", "vfat", "/dev/sdb1") +
                  line(3, "/media/ann/B", "vfat", "/dev/sdc1") +
                  line(4, "/media/ann/A", "ext4", "/dev/sdd1"),
              {"/media/ann/A", "/media/ann/B"}},
         })
        EXPECT_EQ(shown(c.table), c.shown) << c.table;
}

// The entry keeps the place of the first row but the content of the last, because the later mount
// covers the earlier one: nfs is reported and vfat is gone.
TEST(MountVisibility, AnOvermountKeepsWhatWasMountedLast) {
    auto table = parseMountInfo(line(2, "/media/ann/A", "vfat", "/dev/sdb1") +
                                line(4, "/media/ann/A", "nfs", "server:/a"));
    auto visible = visibleMounts(table, context());
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].type, "nfs");
    EXPECT_EQ(visible[0].source, "server:/a");
}

// The folder is the runtime folder plus "/gvfs", and it is given only if the table has the mount
// there.
TEST(MountVisibility, GvfsFolderOnlyWhileItsFuseMountIsListed) {
    auto gvfs = line(9, "/run/user/1000/gvfs", "fuse.gvfsd-fuse", "gvfsd-fuse", "rw,nosuid,nodev",
                     "rw,user_id=1000");
    EXPECT_EQ(gvfsFolder(parseMountInfo(gvfs), context()), "/run/user/1000/gvfs");
    EXPECT_EQ(gvfsFolder(parseMountInfo(line(1, "/", "ext4", "/dev/sda1")), context()),
              std::nullopt);
    // Without a runtime folder there is no path to look for, even with the mount in the table.
    auto c = context();
    c.runtimeFolder.clear();
    EXPECT_EQ(gvfsFolder(parseMountInfo(gvfs), c), std::nullopt);
    // The folder itself is no volume.
    EXPECT_TRUE(visibleMounts(parseMountInfo(gvfs), context()).empty());
}

// A share is named "share on server", a login "user on host", and a host alone stands by itself. A
// missing or empty host, or no colon, gives no name. Percent codes are decoded after the split at
// commas: "n%2Cas" becomes "n,as", which would break in two if decoded first. The byte %FF is not
// valid UTF-8 and becomes the replacement character U+FFFD.
TEST(MountVisibility, GvfsLocationsAreNamedAsFileManagersNameThem) {
    struct Case {
        const char* folder;
        std::optional<std::string> name;
    };
    for (const auto& c : std::vector<Case>{
             {"smb-share:server=nas,share=music", "music on nas"},
             {"smb-share:domain=WORK,server=nas.local,share=my%20files,user=ann",
              "my files on nas.local"},
             {"afp-volume:host=mac.local,user=ann,volume=Backups", "Backups on mac.local"},
             {"sftp:host=example.org,user=ann", "ann on example.org"},
             {"dav:host=example.org,ssl=true", "example.org"},
             {"smb-server:server=nas", "nas"},
             {"sftp:user=ann", std::nullopt},
             {"ftp:host=", std::nullopt},
             {"no-colon", std::nullopt},
             {"smb-share:server=n%2Cas,share=%FF", "\xEF\xBF\xBD on n,as"},
         })
        EXPECT_EQ(gvfsLocationName(c.folder), c.name) << c.folder;
}

// The "fuse." prefix alone decides nothing: mergerfs counts as local and sshfs as remote.
TEST(MountVisibility, Locality) {
    for (auto type : {"ext4", "vfat", "btrfs", "fuse.mergerfs", "iso9660"})
        EXPECT_TRUE(isLocalFileSystemType(type)) << type;
    for (auto type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "davfs"})
        EXPECT_FALSE(isLocalFileSystemType(type)) << type;
    // Compared with EXPECT_EQ because the result has three states: an optional holding false still
    // counts as true in a condition, and an unknown scheme must give no value at all.
    EXPECT_EQ(isLocalGvfsLocation("smb-share:server=nas,share=music"), false);
    EXPECT_EQ(isLocalGvfsLocation("sftp:host=example.org,user=ann"), false);
    EXPECT_EQ(isLocalGvfsLocation("dav:host=example.org,ssl=true"), false);
    EXPECT_EQ(isLocalGvfsLocation("mtp:host=Phone"), true);
    EXPECT_EQ(isLocalGvfsLocation("newscheme:host=x"), std::nullopt);
    EXPECT_EQ(isLocalGvfsLocation("no-colon"), std::nullopt);
}

} // namespace
