/*
 * Checks the file operations on whole trees: copying, moving, replacing, staging, removing,
 * walking and clearing extended attributes. Several tests share one sample tree with a link that
 * leads out of it to a folder beside it. An operation that followed this link would copy, list,
 * delete or alter things there, so the tests look at the link or at that folder afterwards. The
 * others build just the files they need in a temporary folder.
 */
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "platform/files/file_operations.h"
#include "support/temp_dir.h"

namespace ops = platform::file_operations;
namespace fs = std::filesystem;

namespace {

// A small install tree: a program, a hidden file, a nested folder, a link inside and a link out.
void makeTree(TempDir& dir, const fs::path& name) {
    auto tree = dir.path() / name;
    dir.write(tree / "bin/tool", "#!/bin/sh\n");
    // This mode and the 0600 below differ from each other, so a copy that gave all files one
    // default mode would be noticed.
    fs::permissions(tree / "bin/tool", fs::perms(0755));
    dir.write(tree / "share/tool/.hidden", "h");
    dir.write(tree / "share/tool/Nested.app/inner", "i");
    fs::permissions(tree / "share/tool/Nested.app/inner", fs::perms(0600));
    // A relative target is resolved from the link's own folder, so in a copy of the tree the same
    // text leads to the copied file.
    fs::create_symlink("../share/tool/.hidden", tree / "bin/link-in");
    // The target is absolute and need not exist yet; the file in it is written next.
    fs::create_symlink(dir.path() / "outside", tree / "link-out");
    dir.write("outside/keep", "k");
}

// Sorted, so the tests do not depend on the order of siblings in the walk. The root itself becomes
// ".".
std::vector<std::string> relative(const std::vector<std::string>& items, const fs::path& root) {
    std::vector<std::string> result;
    for (const auto& item : items)
        result.push_back(fs::path(item).lexically_relative(root).string());
    std::ranges::sort(result);
    return result;
}

TEST(FileOperations, CopiesKeepLinksAsLinksAndModes) {
    TempDir dir;
    makeTree(dir, "tree");
    ASSERT_TRUE(ops::copyItem((dir.path() / "tree").string(), (dir.path() / "copy").string()));
    auto copy = dir.path() / "copy";
    EXPECT_TRUE(fs::is_symlink(copy / "link-out"));
    // The text of the link is compared, so a link rewritten to point elsewhere would fail even if
    // it still led to a folder.
    EXPECT_EQ(fs::read_symlink(copy / "link-out"), dir.path() / "outside");
    EXPECT_EQ(fs::read_symlink(copy / "bin/link-in"), "../share/tool/.hidden");
    EXPECT_EQ(fs::status(copy / "bin/tool").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(copy / "share/tool/Nested.app/inner").permissions(), fs::perms(0600));
    EXPECT_TRUE(fs::exists(copy / "share/tool/.hidden"));
    // Nothing exists at the target of a copy: the second one fails.
    EXPECT_FALSE(ops::copyItem((dir.path() / "tree").string(), copy.string()));
}

TEST(FileOperations, CopiesDropSetuidAndSetgid) {
    TempDir dir;
    dir.write("tree/bin/tool", "#!/bin/sh\n");
    // 06755 is setuid (04000) and setgid (02000) on top of 0755, so the copy should end up as
    // 0755. The folder below has setgid alone, the root only the sticky bit.
    ASSERT_EQ(chmod((dir.path() / "tree/bin/tool").c_str(), 06755), 0);
    ASSERT_EQ(chmod((dir.path() / "tree/bin").c_str(), 02755), 0);
    ASSERT_EQ(chmod((dir.path() / "tree").c_str(), 01755), 0);
    ASSERT_TRUE(ops::copyItem((dir.path() / "tree").string(), (dir.path() / "copy").string()));
    auto mode = [&](const char* path) {
        struct stat info {};
        EXPECT_EQ(stat((dir.path() / path).c_str(), &info), 0) << path;
        // The mask keeps the permission bits and the three special ones and drops the file type,
        // which st_mode holds too.
        return info.st_mode & 07777;
    };
    EXPECT_EQ(mode("copy/bin/tool"), 0755u);
    EXPECT_EQ(mode("copy/bin"), 0755u);
    EXPECT_EQ(mode("copy"), 01755u) << "the sticky bit grants nothing and stays";
}

TEST(FileOperations, OtherKindsOfFilesAreNotCopied) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir.path() / "fifo").c_str(), 0600), 0);
    // Opening a FIFO to read waits for a writer, so a copy that treated it as a regular file could
    // hang here instead of failing.
    auto copied = ops::copyItem((dir.path() / "fifo").string(), (dir.path() / "copy").string());
    ASSERT_FALSE(copied);
    EXPECT_EQ(copied.error().code, ENOTSUP);
}

TEST(FileOperations, MovingNeverReplaces) {
    TempDir dir;
    auto a = dir.write("a", "a");
    auto b = dir.write("b", "b");
    // A plain rename would replace b without a word. After the refusal the source must still be in
    // its place.
    EXPECT_FALSE(ops::moveItem(a.string(), b.string()));
    EXPECT_TRUE(fs::exists(a));
    ASSERT_TRUE(ops::moveItem(a.string(), (dir.path() / "c").string()));
    EXPECT_FALSE(fs::exists(a));
}

TEST(FileOperations, ReplacingPutsTheNewItemInTheOldOnesPlace) {
    TempDir dir;
    dir.write("installed/Tool/old-only", "old");
    dir.write("staging/Tool/new-only", "new");
    // Each folder holds a file the other lacks, so a merge of the two would leave old-only behind
    // and be caught.
    ASSERT_TRUE(ops::replaceItem((dir.path() / "installed/Tool").string(),
                                 (dir.path() / "staging/Tool").string()));
    EXPECT_TRUE(fs::exists(dir.path() / "installed/Tool/new-only"));
    EXPECT_FALSE(fs::exists(dir.path() / "installed/Tool/old-only"));
    EXPECT_FALSE(fs::exists(dir.path() / "staging/Tool"));
}

TEST(FileOperations, AStagingFolderThatHoldsAnItemSetAsideStays) {
    TempDir dir;
    dir.write("staging/Tool/new-only", "new");
    dir.write("staging/Tool.old/old-only", "old");
    // The second argument names the item to delete. Tool goes, but Tool.old keeps the folder from
    // being empty, so the folder stays; the next call deletes Tool.old and with it the folder.
    ops::removeStagingFolder((dir.path() / "staging").string(),
                             (dir.path() / "staging/Tool").string());
    EXPECT_FALSE(fs::exists(dir.path() / "staging/Tool"));
    EXPECT_TRUE(fs::exists(dir.path() / "staging/Tool.old/old-only"));
    ops::removeStagingFolder((dir.path() / "staging").string(),
                             (dir.path() / "staging/Tool.old").string());
    EXPECT_FALSE(fs::exists(dir.path() / "staging"));
}

TEST(FileOperations, RemovalNeverFollowsLinks) {
    TempDir dir;
    makeTree(dir, "tree");
    ops::removeItem((dir.path() / "tree").string());
    EXPECT_FALSE(fs::exists(dir.path() / "tree"));
    // Removing link-out must delete the link alone; following it would have deleted this file.
    EXPECT_TRUE(fs::exists(dir.path() / "outside/keep"));
}

TEST(FileOperations, TheWalkCoversHiddenItemsAndEntersNoLinkedFolder) {
    TempDir dir;
    makeTree(dir, "tree");
    auto root = dir.path() / "tree";
    auto items = ops::walkItems(root.string());
    // The root is the first item of the walk, which sorting would hide, so it is checked
    // beforehand.
    EXPECT_EQ(items.front(), root.string());
    // link-out is listed but "link-out/keep" is not, while a folder with an extension, Nested.app,
    // is entered like any other.
    EXPECT_EQ(relative(items, root),
              (std::vector<std::string>{".", "bin", "bin/link-in", "bin/tool", "link-out", "share",
                                        "share/tool", "share/tool/.hidden", "share/tool/Nested.app",
                                        "share/tool/Nested.app/inner"}));
}

TEST(FileOperations, StagingFoldersAreNewAndPrivate) {
    TempDir dir;
    // Two calls for the same folder must give two different names, both directly inside it.
    auto a = ops::makeItemReplacementDirectory(dir.path().string());
    auto b = ops::makeItemReplacementDirectory(dir.path().string());
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_EQ(fs::path(*a).parent_path(), dir.path());
    EXPECT_EQ(fs::status(*a).permissions(), fs::perms(0700));
    EXPECT_FALSE(ops::makeItemReplacementDirectory((dir.path() / "missing").string()));
}

TEST(FileOperations, OnlyTheQuarantineAttributesAreRemoved) {
    TempDir dir;
    makeTree(dir, "tree");
    auto root = dir.path() / "tree";
    const std::vector<std::string> all{"user.xdg.origin.url", "user.xdg.referrer.url",
                                       "user.xdg.comment", "user.other"};
    // Gives the first error, or 0 once all four are set. lsetxattr acts on the path itself and
    // does not follow a link.
    auto set = [&](const fs::path& path) {
        for (const auto& name : all)
            if (lsetxattr(path.c_str(), name.c_str(), "v", 1, 0) != 0)
                return errno;
        return 0;
    };
    // Only a file system without such attributes skips the test. Any other error shows up in the
    // loop below, which sets the root again; flags of 0 allow an attribute to be replaced.
    if (int error = set(root); error == ENOTSUP)
        GTEST_SKIP() << "this file system keeps no user extended attributes";
    // No links are marked, as Linux refuses user attributes on them.
    std::vector<fs::path> marked{root, root / "bin/tool", root / "share/tool/.hidden",
                                 root / "share/tool/Nested.app/inner"};
    for (const auto& path : marked)
        ASSERT_EQ(set(path), 0) << path;
    // Marks the folder behind link-out, so that a removal that followed the link would show.
    ASSERT_EQ(set(dir.path() / "outside"), 0);
    // The walk also passes items without these attributes, such as bin and the links, and these
    // must not stop it.
    for (const auto& item : ops::walkItems(root.string()))
        ops::removeExtendedAttributes(item, {"user.xdg.origin.url", "user.xdg.referrer.url"});
    auto has = [](const fs::path& path, const std::string& name) {
        // The stored value is one byte long. One longer than this buffer would make the call fail
        // and look like a missing attribute.
        char value[8];
        return lgetxattr(path.c_str(), name.c_str(), value, sizeof value) >= 0;
    };
    for (const auto& path : marked) {
        EXPECT_FALSE(has(path, "user.xdg.origin.url")) << path;
        EXPECT_FALSE(has(path, "user.xdg.referrer.url")) << path;
        EXPECT_TRUE(has(path, "user.xdg.comment")) << path;
        EXPECT_TRUE(has(path, "user.other")) << path;
    }
    for (const auto& name : all)
        EXPECT_TRUE(has(dir.path() / "outside", name)) << "the link's target is untouched";
}

} // namespace
