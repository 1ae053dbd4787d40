/*
 * Checks how mount table text is parsed and how the names shown for files and their volumes are
 * worked out. The parser tests feed text straight to parseMountInfo. The others use a fixture that
 * builds a small disk layout in a temporary folder, with plain files as devices, a mount table and
 * a folder of labels, and hands the last two to the simulated file resources before each test. The
 * tests then ask fileResourceValues about paths in that layout, so the machine's own mounts play
 * no part.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/files/file_resources.h"
#include "platform/sim/sim_desktop_entries.h"
#include "platform/sim/sim_file_resources.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using platform::Url;
namespace fs = std::filesystem;

// The source is the second field after the lone hyphen. The fields before the hyphen vary in
// number: the first line has shared:1, the second adds master:3 and the third has neither, so
// counting from the start of a line would not find it. The garbage and blank lines give no entry,
// which leaves three.
TEST(MountInfo, ParsesMountPointsAndSourcesWithEscapes) {
    auto entries = platform::parseMountInfo(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/me/My\\040Disk rw,nosuid shared:20 master:3 - vfat /dev/sdb1 rw\n"
        "41 22 0:5 / /tmp rw - tmpfs tmpfs rw\n"
        "garbage line\n"
        "\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].mountPoint, "/");
    EXPECT_EQ(entries[0].source, "/dev/sda1");
    // Escapes are octal: \040 is 4 * 8 = 32, the code of a space.
    EXPECT_EQ(entries[1].mountPoint, "/media/me/My Disk");
    EXPECT_EQ(entries[1].source, "/dev/sdb1");
    EXPECT_EQ(entries[2].source, "tmpfs");
}

TEST(MountInfo, ParsesTypesAndBothOptionLists) {
    auto table = platform::parseMountInfo(
        "36 35 98:0 /mnt1 /mnt/my\\040disk rw,noatime master:1 - ext3 /dev/r\\134oot "
        "rw,errors=continue\n"
        "garbage line\n"
        "37 35 98:0 / /x rw - fuse.sshfs host:/a\\054b rw,user_id=0\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].mountPoint, "/mnt/my disk");
    // \134 is 64 + 24 + 4 = 92, a backslash, and \054 further down is 40 + 4 = 44, a comma.
    EXPECT_EQ(table[0].source, "/dev/r\\oot");
    EXPECT_EQ(table[0].type, "ext3");
    // The mount's own options come first, then those after the source, joined by a comma.
    // Duplicates stay, so rw appears twice.
    EXPECT_EQ(table[0].options, "rw,noatime,rw,errors=continue");
    EXPECT_TRUE(table[0].hasOption("errors"));
    EXPECT_TRUE(table[0].hasOption("noatime"));
    // An option is matched by its whole name up to the equals sign: "errors" finds
    // errors=continue, while the mere prefix "error" does not.
    EXPECT_FALSE(table[0].hasOption("error"));
    EXPECT_EQ(table[1].source, "host:/a,b");
}

class FileResourcesTest : public SimTest {
protected:
    // The devices are empty files, since just their paths matter here. The first has a label and
    // the second has none, which gives one volume for each way of naming.
    void SetUp() override {
        device = dir.write("dev/sdz1", "");
        dir.write("dev/sdz2", "");
        volume = dir.mkdir("media/Backup Drive");
        dir.mkdir("media/Unlabelled");
        dir.mkdir("labels");
        // A label is a link whose name is the label and whose target is the device. A space is
        // written as \x20 in the link's name, so it has to be decoded before it is shown.
        fs::create_symlink(device, dir.path() / "labels" / "Time\\x20Machine");
        auto root = dir.path().string();
        // The temporary folder lies below both "/" and the volumes' mount points, so a file on a
        // volume matches two rows and the deeper one must win.
        auto table = dir.write("mountinfo",
                               "22 1 8:1 / / rw - ext4 /dev/nonexistent rw\n"
                               "40 22 8:17 / " +
                                   root + "/media/Backup\\040Drive rw - vfat " + device.string() +
                                   " rw\n"
                                   "41 22 8:18 / " +
                                   root + "/media/Unlabelled rw - vfat " + root + "/dev/sdz2 rw\n");
        sim().get<platform::sim::SimFileResources>().setMountTable(
            table.string(), (dir.path() / "labels").string());
    }

    TempDir dir;
    fs::path device;
    fs::path volume;
};

// The extension is hidden for folders ending in .app, in either letter case. A plain file with
// that ending keeps it, and so do other bundles and documents with several dots.
TEST_F(FileResourcesTest, LocalizedNameIsTheFileNameAndHidesTheAppExtension) {
    struct Case {
        fs::path path;
        const char* name;
    };
    auto app = dir.mkdir("Applications/Mail.app");
    auto upperApp = dir.mkdir("Applications/Old.APP");
    auto appFile = dir.write("Applications/script.app", "");
    auto document = dir.write("Report.final.pdf", "");
    auto bundle = dir.mkdir("Applications/Thing.bundle");
    for (auto& c : std::initializer_list<Case>{{app, "Mail"},
                                               {upperApp, "Old"},
                                               {appFile, "script.app"},
                                               {document, "Report.final.pdf"},
                                               {bundle, "Thing.bundle"}}) {
        auto values = platform::fileResourceValues(Url::fileURLWithPath(c.path.string()));
        ASSERT_TRUE(values) << c.path;
        EXPECT_EQ(values->localizedName, c.name) << c.path;
    }
}

// A file chosen or dropped into the editor is titled as the file manager shows it.
TEST_F(FileResourcesTest, ADesktopEntryIsShownByItsName) {
    auto entry = dir.write("applications/org.xfce.mousepad.desktop", "");
    sim().get<platform::sim::SimDesktopEntries>().shownNames[entry.string()] = "Mousepad";
    auto unnamed = dir.write("applications/unnamed.desktop", "");
    auto folder = dir.mkdir("Folder.desktop");
    // A shown name is registered for the folder as well, to prove that it is ignored: folders go
    // by their file name even when they end in .desktop.
    sim().get<platform::sim::SimDesktopEntries>().shownNames[folder.string()] = "Not a file";
    for (auto [path, name] : std::initializer_list<std::pair<fs::path, const char*>>{
             {entry, "Mousepad"}, {unnamed, "unnamed.desktop"}, {folder, "Folder.desktop"}}) {
        auto values = platform::fileResourceValues(Url::fileURLWithPath(path.string()));
        ASSERT_TRUE(values) << path;
        EXPECT_EQ(values->localizedName, name) << path;
    }
}

// The label wins over the mount folder: files on the first volume report "Time Machine" although
// it is mounted at "Backup Drive". The mount point itself counts as lying on its volume.
TEST_F(FileResourcesTest, VolumeNameIsTheLabelElseTheMountFolderName) {
    auto onLabelled = dir.write("media/Backup Drive/file.txt", "");
    auto onUnlabelled = dir.write("media/Unlabelled/sub/file.txt", "");
    auto onRoot = dir.write("elsewhere.txt", "");
    // The result is dereferenced without a check, so the paths given here must exist.
    auto volumeName = [](const fs::path& path) {
        return platform::fileResourceValues(Url::fileURLWithPath(path.string()))
            ->volumeLocalizedName;
    };
    EXPECT_EQ(volumeName(onLabelled), "Time Machine");
    EXPECT_EQ(volumeName(volume), "Time Machine");
    EXPECT_EQ(volumeName(onUnlabelled), "Unlabelled");
    // This file matches just the "/" row, whose device has no label, and the answer is no name at
    // all instead of an empty one.
    EXPECT_EQ(volumeName(onRoot), std::nullopt);
}

TEST_F(FileResourcesTest, AMissingFileFails) {
    EXPECT_FALSE(
        platform::fileResourceValues(Url::fileURLWithPath((dir.path() / "missing.txt").string())));
}

TEST_F(FileResourcesTest, WithoutAMountTableThereIsNoVolumeName) {
    // Replaces the table that SetUp installed. The file's own name must still come through without
    // it.
    sim().get<platform::sim::SimFileResources>().setMountTable({}, {});
    auto values = platform::fileResourceValues(Url::fileURLWithPath(volume.string()));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->volumeLocalizedName, std::nullopt);
    EXPECT_EQ(values->localizedName, "Backup Drive");
}

// A lone E9 byte starts a UTF-8 sequence that the following dot cannot continue. The URL has to
// carry the raw byte to reach the file, while the shown name gets U+FFFD (EF BF BD) in its place.
TEST_F(FileResourcesTest, AFileWhoseNameIsNotUtf8CanBeExamined) {
    auto file = dir.write("caf\xE9.txt", "");
    auto app = dir.mkdir("Applications/Caf\xE9.app");
    auto values = platform::fileResourceValues(Url::fileURLWithPath(file.string()));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->localizedName, "caf\xEF\xBF\xBD.txt") << "shown with a replacement character";
    values = platform::fileResourceValues(Url::fileURLWithPath(app.string()));
    ASSERT_TRUE(values);
    // The .app ending is still recognised and hidden after the invalid byte.
    EXPECT_EQ(values->localizedName, "Caf\xEF\xBF\xBD");
}
