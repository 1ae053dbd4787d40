/*
 * Checks links that open as the item they point to and can still find it after it moves.
 * writeItemLink makes a symbolic link and keeps bookmark data for it in an extended attribute of
 * the folder that holds the link, under a name ending in the link's inode number. itemLinkBookmark
 * reads that data back, and resolveItemLink turns the link and its bookmark into a path. Tests
 * that depend on the stored data are skipped where the file system keeps no user attributes.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "platform/files/bookmark.h"
#include "platform/files/item_link.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// The item must exist when this is called. A failure is recorded without ending the test, and the
// caller then goes on with empty data.
std::vector<std::uint8_t> bookmarkOf(const fs::path& path) {
    auto data = platform::makeBookmarkData(platform::Url::fileURLWithPath(path.string()));
    EXPECT_TRUE(data);
    return data.value_or(std::vector<std::uint8_t>{});
}

// Whether the folder keeps user extended attributes.
bool keepsUserAttributes(const fs::path& folder) {
    const char* name = "user.pomodeck-revela.probe";
    // Tries a real write, because support depends on the file system that holds the temporary
    // folder.
    if (setxattr(folder.c_str(), name, "1", 1, 0) != 0)
        return false;
    removexattr(folder.c_str(), name);
    return true;
}

// Follows links, and gives an empty string when the file cannot be opened.
std::string contents(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(ItemLink, OpensAsTheItemItself) {
    TempDir dir;
    auto photo = dir.write("Photo.jpg", "pixels");
    auto folder = dir.mkdir("Projects");
    auto items = dir.mkdir("Items");
    ASSERT_TRUE(
        platform::writeItemLink((items / "Photo.jpg").string(), photo.string(), bookmarkOf(photo)));
    ASSERT_TRUE(platform::writeItemLink((items / "Projects").string(), folder.string(),
                                        bookmarkOf(folder)));
    // What a file manager sees: the file's own bytes, a folder.
    EXPECT_TRUE(fs::is_symlink(items / "Photo.jpg"));
    EXPECT_EQ(contents(items / "Photo.jpg"), "pixels");
    EXPECT_TRUE(fs::is_directory(items / "Projects"));
    // The link holds the target's absolute path unchanged, so programs that know nothing of
    // bookmarks can follow it.
    EXPECT_EQ(fs::read_symlink(items / "Photo.jpg"), photo);
}

// A taken name is reported as EEXIST and the file there keeps its contents. A relative target is
// refused, since it would be read from the link's folder and not from the caller's.
TEST(ItemLink, NeverReplacesAFileAndNeedsAnAbsoluteTarget) {
    TempDir dir;
    auto target = dir.write("Notes.txt", "mine");
    auto taken = dir.write("Taken.txt", "kept");
    auto made = platform::writeItemLink(taken.string(), target.string(), bookmarkOf(target));
    ASSERT_FALSE(made);
    EXPECT_EQ(made.error().code, EEXIST);
    EXPECT_EQ(contents(taken), "kept");
    EXPECT_FALSE(platform::writeItemLink((dir.path() / "Relative").string(), "Notes.txt", {}));
    // symlink_status looks at the link itself. A plain exists would follow a dangling link and
    // miss that one had been left behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "Relative")));
}

// The bookmark is made before the target moves, so the link still holds the old path afterwards.
// Renaming the link within its folder keeps its inode, and with it the name its data is stored
// under.
TEST(ItemLink, FollowsAMovedItemThroughItsBookmark) {
    TempDir dir;
    if (!keepsUserAttributes(dir.path()))
        GTEST_SKIP() << dir.path() << " keeps no user extended attributes";
    auto target = dir.mkdir("Projects/Old Name");
    auto items = dir.mkdir("Items");
    auto link = (items / "Old Name").string();
    ASSERT_TRUE(platform::writeItemLink(link, target.string(), bookmarkOf(target)));
    auto moved = dir.path() / "Projects/New Name";
    fs::rename(target, moved);
    // Renamed in its folder, the link keeps its data.
    fs::rename(link, items / "Renamed");
    link = (items / "Renamed").string();

    auto bookmark = platform::itemLinkBookmark(link);
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(platform::resolveItemLink(link, *bookmark), moved.string());
    // The link alone no longer leads anywhere.
    EXPECT_FALSE(platform::resolveItemLink(link, {}));
}

// Inode numbers can be used again, so finding data under a link's number does not prove that it
// belongs to that link. The recorded path has to agree with the link's target too.
TEST(ItemLink, DataForAnotherTargetIsNotTakenUp) {
    TempDir dir;
    if (!keepsUserAttributes(dir.path()))
        GTEST_SKIP() << dir.path() << " keeps no user extended attributes";
    auto first = dir.write("First.txt", "1");
    auto second = dir.write("Second.txt", "2");
    auto items = dir.mkdir("Items");
    auto link = items / "Item";
    ASSERT_TRUE(platform::writeItemLink(link.string(), first.string(), bookmarkOf(first)));
    auto data = platform::itemLinkBookmark(link.string());
    ASSERT_TRUE(data);

    // A link made anew there, as if it had been given the old one's inode: the data records
    // another path, so it stays unused and the link is followed.
    fs::remove(link);
    fs::create_symlink(second, link);
    struct stat info {};
    // lstat gives the inode of the link; stat would give that of the second file.
    ASSERT_EQ(lstat(link.c_str(), &info), 0);
    auto name = "user.pomodeck-revela.link." + std::to_string(info.st_ino);
    // Flags of 0 create the attribute or overwrite it, so this works whether or not the new link
    // happened to get the old inode.
    ASSERT_EQ(setxattr(items.c_str(), name.c_str(), data->data(), data->size(), 0), 0);
    EXPECT_FALSE(platform::itemLinkBookmark(link.string()));
    EXPECT_EQ(platform::resolveItemLink(link.string(), {}), second.string());

    // Plain files and plain links carry none.
    EXPECT_FALSE(platform::itemLinkBookmark(first.string()));
    fs::create_symlink(first, items / "Plain");
    EXPECT_FALSE(platform::itemLinkBookmark((items / "Plain").string()));
}

// Room for extended attributes can be limited. Removing links with fs::remove does not touch the
// folder's attributes, so the next writeItemLink has to cope with data left by links that are
// gone.
TEST(ItemLink, RemovedLinksGiveBackTheRoomTheirDataTook) {
    TempDir dir;
    if (!keepsUserAttributes(dir.path()))
        GTEST_SKIP() << dir.path() << " keeps no user extended attributes";
    auto target = dir.write("A file with a fairly long name to fill the room faster.txt", "x");
    auto bookmark = bookmarkOf(target);
    auto items = dir.mkdir("Items");
    // Links until the folder has no room left for their data.
    int made = 0;
    for (; made < 2000; ++made) {
        auto link = (items / ("Link " + std::to_string(made))).string();
        // Making the link succeeds even when its data no longer fits; the missing bookmark on the
        // next line is the sign that the room has run out.
        ASSERT_TRUE(platform::writeItemLink(link, target.string(), bookmark));
        if (!platform::itemLinkBookmark(link))
            break;
    }
    if (made == 2000)
        GTEST_SKIP() << dir.path() << " has room for the data of 2000 links";
    // With no link ever getting its data, there would be no room to give back and the rest would
    // prove nothing.
    ASSERT_GT(made, 0);
    // Runs up to and including made, because the link whose data did not fit exists as well.
    for (int i = 0; i <= made; ++i)
        fs::remove(items / ("Link " + std::to_string(i)));
    auto link = (items / "After").string();
    ASSERT_TRUE(platform::writeItemLink(link, target.string(), bookmark));
    EXPECT_TRUE(platform::itemLinkBookmark(link));
}
