/*
 * Checks how isOnDiskImage tells from a mount table and a folder of block devices whether a path
 * lies on a disk image. Both are plain files in a temporary folder, so no real mount is needed. A
 * test makes its mount points, writes the table that names them, adds loop devices where they
 * matter and then asks about paths.
 */
#include <gtest/gtest.h>

#include "platform/files/volumes.h"
#include "support/temp_dir.h"

namespace {

// A mount table whose mount points are folders of the test, and block devices beside it.
class DiskImages : public ::testing::Test {
protected:
    std::string mount(const std::string& name) { return dir.mkdir("mnt/" + name).string(); }
    void table(const std::string& lines) { dir.write("mountinfo", lines); }
    // The device folder is made either way. The backing_file inside it is what tells a loop device
    // with an image from one whose image is gone.
    void loop(int n, bool backed) {
        auto folder = dir.mkdir("block/loop" + std::to_string(n) + "/loop");
        if (backed)
            dir.write(folder / "backing_file", "/home/u/Downloads/tool.img\n");
    }
    bool isDiskImage(const std::string& path) {
        return platform::isOnDiskImage(path, (dir.path() / "mountinfo").string(),
                                       (dir.path() / "block").string());
    }
    TempDir dir;
};

TEST_F(DiskImages, ByTheMountThatHoldsThePath) {
    auto image = mount("image");
    auto iso = mount("cd");
    auto squash = mount("squash");
    auto usb = mount("usb");
    auto detached = mount("detached");
    // The mount point is the fifth field of a line; the filesystem type and the device follow the
    // dash.
    table("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
          "30 21 7:0 / " +
          image +
          " ro - ext4 /dev/loop0 ro\n"
          "31 21 11:0 / " +
          iso +
          " ro - iso9660 /dev/sr0 ro\n"
          "32 21 7:1 / " +
          squash +
          " ro - squashfs /dev/loop1 ro\n"
          "33 21 8:17 / " +
          usb +
          " rw - vfat /dev/sdb1 rw\n"
          "34 21 7:2 / " +
          detached + " rw - ext4 /dev/loop2 rw\n");
    // Loop1 gets no folder here, yet the squashfs mount on it must count, so its type is enough.
    // The ext4 mounts on loop0 and loop2 differ in their backing file, and that decides between
    // them.
    loop(0, true);
    loop(2, false);
    dir.mkdir("mnt/image/Tool/bin");
    struct Case {
        std::string path;
        bool image;
    };
    // A path below a mount point belongs to that mount. The test's own folder contains the mount
    // points but lies on the root mount, so it must not count.
    const std::vector<Case> cases{
        {image + "/Tool/bin", true},
        {image, true},
        {iso, true},
        {squash, true},
        {usb, false},
        {detached, false},
        {dir.path().string(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isDiskImage(c.path), c.image) << c.path;
}

TEST_F(DiskImages, ALaterMountOnThePointWins) {
    auto point = mount("point");
    table("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
          "30 21 7:0 / " +
          point +
          " ro - squashfs /dev/loop0 ro\n"
          "31 21 8:17 / " +
          point + " rw - ext4 /dev/sdb1 rw\n");
    // Both lines name the same point, and the later mount covers the earlier one: ext4 on a disk
    // hides the squashfs here. With the two lines swapped below, the answer flips.
    EXPECT_FALSE(isDiskImage(point));
    table("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
          "31 21 8:17 / " +
          point +
          " rw - ext4 /dev/sdb1 rw\n"
          "30 21 7:0 / " +
          point + " ro - squashfs /dev/loop0 ro\n");
    EXPECT_TRUE(isDiskImage(point));
}

TEST_F(DiskImages, EscapedMountPointsAndNoTable) {
    auto spaced = mount("with space");
    // The table writes a space in a mount point as the octal escape \040, while callers ask with
    // the real space.
    auto escaped = dir.path().string() + "/mnt/with\\040space";
    table("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
          "30 21 7:0 / " +
          escaped + " ro - iso9660 /dev/sr0 ro\n");
    EXPECT_TRUE(isDiskImage(spaced));
    // Without a table the answer is a plain false.
    std::filesystem::remove(dir.path() / "mountinfo");
    EXPECT_FALSE(isDiskImage(spaced));
}

TEST_F(DiskImages, SnapPackagesAreNotDiskImages) {
    // Both mounts are squashfs on loop devices with a backing file, so the mount point under /snap
    // makes the difference.
    table("21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
          "40 21 7:3 / /snap/tool/12 ro - squashfs /dev/loop3 ro\n"
          "41 21 7:4 / /media/u/Tool ro - squashfs /dev/loop4 ro\n");
    loop(3, true);
    loop(4, true);
    EXPECT_FALSE(isDiskImage("/snap/tool/12/bin"));
    EXPECT_TRUE(isDiskImage("/media/u/Tool/bin"));
}

} // namespace
