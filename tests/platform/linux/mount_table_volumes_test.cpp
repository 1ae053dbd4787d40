/*
 * Checks how mounted volumes are listed, named and told local from remote, using a hand-written
 * mount table, a folder of label links and a GVfs folder in a temporary directory. The GVfs folder
 * is found through XDG_RUNTIME_DIR, which the fixture points into that directory before a test
 * makes its volumes object. Names and locality are then asked by the URLs a listing gives.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/linux/mount_table_volumes.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

using platform::Url;
using platform::linux_desktop::MountTableVolumes;

namespace {

// A mount table and label links in a temporary folder, with a GVfs folder of locations.
class MountTableVolumesTest : public ::testing::Test {
protected:
    // runtime_ is built from root_'s path, so root_ must stay declared first.
    MountTableVolumesTest() : runtime_("XDG_RUNTIME_DIR", (root_.path() / "run").string()) {
        auto device = root_.write("dev/sdb1", "");
        root_.mkdir("labels");
        // The link's name holds a backslash, "x20" as plain characters, the way udev writes a
        // space in a label. Its target is the device of the /media/USB row, which ties the label
        // to that mount.
        std::filesystem::create_symlink(device, root_.path() / "labels/Photos\\x20Disk");
        for (auto name : {"sftp:host=example.org,user=ann", "mtp:host=Phone", "newkind:host=x"})
            root_.mkdir(std::string("run/gvfs/") + name);
        root_.write("mountinfo", "20 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                                 "21 20 8:17 / /media/USB rw,relatime - vfat " +
                                     device.string() +
                                     " rw\n"
                                     "22 20 8:18 / /media/Stick rw - vfat /dev/sdc1 rw\n"
                                     "23 20 0:40 / /media/Share rw - cifs //nas/share rw\n"
                                     "24 20 0:22 / /proc rw - proc proc rw\n"
                                     "25 20 0:50 / " +
                                     (root_.path() / "run/gvfs").string() +
                                     " rw,nosuid - fuse.gvfsd-fuse gvfsd-fuse rw\n");
    }
    MountTableVolumes volumes() {
        return MountTableVolumes((root_.path() / "mountinfo").string(),
                                 (root_.path() / "labels").string());
    }
    Url gvfs(const std::string& name) {
        return Url::fileURLWithPath((root_.path() / "run/gvfs" / name).string(), true);
    }

    TempDir root_;
    ScopedEnv runtime_;
};

// One root, three shown mounts and three GVfs folders make seven; /proc and the GVfs mount itself
// are left out. Mounts keep the table's order, while the locations come sorted by name, though
// sftp was created first.
TEST_F(MountTableVolumesTest, TheRootThenTheShownMountsThenTheGvfsLocations) {
    auto v = volumes();
    auto urls = v.mountedVolumeURLs();
    ASSERT_TRUE(urls);
    EXPECT_EQ(*urls, (std::vector<Url>{
                         Url::fileURLWithPath("/", true), Url::fileURLWithPath("/media/USB", true),
                         Url::fileURLWithPath("/media/Stick", true),
                         Url::fileURLWithPath("/media/Share", true), gvfs("mtp:host=Phone"),
                         gvfs("newkind:host=x"), gvfs("sftp:host=example.org,user=ann")}));
}

// A read as text: the name, "none", or "failed".
template <class T>
std::string shown(const std::expected<std::optional<T>, platform::Failure>& read) {
    // The outer level tells a failed read from a good one, the inner one whether there is a value.
    if (!read)
        return "failed";
    if (!*read)
        return "none";
    // Decided at compile time, since returning a bool as a std::string would not compile.
    if constexpr (std::is_same_v<T, bool>)
        return **read ? "true" : "false";
    else
        return **read;
}

// /dev/sdb1 has a label link and /dev/sdc1 has none, so the second falls back to its folder,
// "Stick". A mount point that is not in the table is a failure, not a guess from its path.
TEST_F(MountTableVolumesTest, NamesAreLabelsElseTheLastComponent) {
    auto v = volumes();
    ASSERT_TRUE(v.mountedVolumeURLs());
    auto name = [&](const Url& url) { return shown(v.volumeLocalizedName(url)); };
    EXPECT_EQ(name(Url::fileURLWithPath("/media/USB", true)), "Photos Disk");
    EXPECT_EQ(name(Url::fileURLWithPath("/media/Stick", true)), "Stick");
    // A network location without GVfs running is named from its folder, as GVfs names it.
    EXPECT_EQ(name(gvfs("sftp:host=example.org,user=ann")), "ann on example.org");
    EXPECT_EQ(name(gvfs("mtp:host=Phone")), "mtp:host=Phone");
    // The root's name depends on the machine running the test, so only what it must not be is
    // checked.
    auto root = name(Url::fileURLWithPath("/", true));
    EXPECT_NE(root, "/");
    EXPECT_NE(root, "failed");
    EXPECT_EQ(name(Url::fileURLWithPath("/media/Elsewhere", true)), "failed");
}

// The cifs type makes Share remote. An unknown GVfs scheme is reported as a failure rather than
// taken for either side.
TEST_F(MountTableVolumesTest, LocalityByFileSystemTypeAndGvfsScheme) {
    auto v = volumes();
    auto local = [&](const Url& url) { return shown(v.volumeIsLocal(url)); };
    EXPECT_EQ(local(Url::fileURLWithPath("/", true)), "true");
    EXPECT_EQ(local(Url::fileURLWithPath("/media/USB", true)), "true");
    EXPECT_EQ(local(Url::fileURLWithPath("/media/Share", true)), "false");
    EXPECT_EQ(local(gvfs("sftp:host=example.org,user=ann")), "false");
    EXPECT_EQ(local(gvfs("mtp:host=Phone")), "true");
    EXPECT_EQ(local(gvfs("newkind:host=x")), "failed");
}

// With only the root row left the count drops from seven to one: the GVfs folders still exist on
// disk, but their fuse mount is no longer listed. A missing table gives a failure, not an empty
// list.
TEST_F(MountTableVolumesTest, EveryListingReadsTheTableAgainAndAMissingTableFails) {
    auto v = volumes();
    ASSERT_EQ(v.mountedVolumeURLs()->size(), 7u);
    root_.write("mountinfo", "20 1 8:1 / / rw - ext4 /dev/sda1 rw\n");
    EXPECT_EQ(v.mountedVolumeURLs()->size(), 1u);
    EXPECT_FALSE(v.volumeIsLocal(Url::fileURLWithPath("/media/Share", true)));
    std::filesystem::remove(root_.path() / "mountinfo");
    EXPECT_FALSE(v.mountedVolumeURLs());
}

} // namespace
