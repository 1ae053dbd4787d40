/*
 * Checks alias files first as bytes in memory, then on disk in temporary folders. Encoding and
 * decoding must be exact inverses, and decoding must refuse whatever the encoder would not have
 * written. Resolving reads the file back and returns where the target is now. The stored path
 * alone is enough while the target stays put. The tests that move or replace the target also store
 * bookmark data, made while the target still exists at its first place, because a bookmark cannot
 * be made for a missing file.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/alias_file.h"
#include "platform/files/bookmark.h"
#include "support/bookmark_data.h"
#include "support/temp_dir.h"

using platform::AliasFile;
namespace fs = std::filesystem;

TEST(AliasFile, RoundTripsAnyTargetPath) {
    // Holds a line break, the escape character and bytes that are not text, so the bookmark field
    // needs escaping as much as the path does.
    std::vector<std::uint8_t> bookmark = {0, 1, '\n', '%', 0xFF, 'x'};
    for (auto alias : std::initializer_list<AliasFile>{
             {"/Users/me/Documents", std::nullopt},
             {"/with\nnewline/and%25percent/and\ttab", std::nullopt},
             {"/not/utf8/\xFF\xFE name", std::nullopt},
             {"/caf\xC3\xA9", bookmark},
             {"/", std::vector<std::uint8_t>{}},
         }) {
        auto bytes = platform::encodeAliasFile(alias);
        ASSERT_TRUE(bytes) << alias.targetPath;
        EXPECT_TRUE(bytes->starts_with(platform::aliasFileMagic));
        // One line per field: the escaping keeps line breaks out of the values.
        auto lines = std::count(bytes->begin(), bytes->end(), '\n');
        // Without a bookmark there are two line breaks, one from the magic and one from the target
        // field. The test is whether a bookmark is present, not whether it has bytes: the "/" case
        // stores an empty one and still gets a third line, so that it decodes to an empty bookmark
        // and not to none.
        EXPECT_EQ(lines, alias.bookmark ? 3 : 2) << *bytes;
        auto decoded = platform::decodeAliasFile(*bytes);
        ASSERT_TRUE(decoded) << decoded.error().description;
        EXPECT_EQ(*decoded, alias);
    }
}

TEST(AliasFile, RejectsDamagedContents) {
    std::string magic(platform::aliasFileMagic);
    // Each string but the last breaks one rule of the form. The last is well formed, but its path
    // alone is already one byte longer than the maximum size, so length is the reason to refuse
    // it.
    for (std::string bytes : {
             std::string("target=/a\n"),        // no magic line
             magic,                             // no target
             magic + "target=relative\n",       // not absolute
             magic + "target=/a",               // unfinished line
             magic + "target=/a%4\n",           // cut escape
             magic + "target=/a%G0\n",          // bad escape
             magic + "target=/a\ncolour=red\n", // unknown line
             magic + "target=/a\ntarget=/b\n",  // repeated field
             magic + "target=/" + std::string(platform::aliasFileMaximumSize, 'a') + "\n",
         }) {
        EXPECT_FALSE(platform::decodeAliasFile(bytes)) << bytes.substr(0, 60);
    }
}

TEST(AliasFile, EncodingRefusesRelativeAndOversizedTargets) {
    EXPECT_FALSE(platform::encodeAliasFile({"relative/path", std::nullopt}));
    // The slash and the line breaks make the raw path one byte too long even before escaping
    // lengthens it.
    EXPECT_FALSE(platform::encodeAliasFile(
        {"/" + std::string(platform::aliasFileMaximumSize, '\n'), std::nullopt}));
}

TEST(AliasFile, WritesReadsAndResolves) {
    TempDir dir;
    auto target = dir.mkdir("Target Folder");
    auto alias = (dir.path() / "Alias").string();
    ASSERT_TRUE(platform::writeAliasFile(alias, {target.string(), std::nullopt}));
    auto read = platform::readAliasFile(alias);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->targetPath, target.string());
    EXPECT_EQ(platform::resolveAliasFile(alias), target.string());

    // An existing file is never replaced.
    EXPECT_FALSE(platform::writeAliasFile(alias, {"/elsewhere", std::nullopt}));
    // The refused write must also leave the old contents whole, so a check that comes after
    // opening the file for truncation would fail here.
    EXPECT_EQ(platform::readAliasFile(alias)->targetPath, target.string());

    // A missing target fails to resolve.
    std::filesystem::remove(target);
    EXPECT_FALSE(platform::resolveAliasFile(alias));
}

TEST(AliasFile, ATargetHoldingANulByteNamesNoFile) {
    // The system calls would read the path only up to the NUL, which names another file.
    TempDir dir;
    // A file has to exist at the part before the NUL. Otherwise a path cut short would fail to
    // resolve as well, and the test would prove nothing.
    auto real = dir.write("Real", "x");
    auto alias = dir.write("Alias", std::string(platform::aliasFileMagic) +
                                        "target=" + real.string() + "%00junk\n");
    auto read = platform::readAliasFile(alias.string());
    ASSERT_TRUE(read);
    // The NUL is added as a counted string because a literal converted to std::string would end at
    // it. Reading keeps the byte in the path; it is resolving that refuses it.
    EXPECT_EQ(read->targetPath, real.string() + std::string(1, '\0') + "junk");
    EXPECT_FALSE(platform::resolveAliasFile(alias.string()));
}

TEST(AliasFile, SymbolicLinkToAnAliasIsNotRead) {
    TempDir dir;
    auto alias = (dir.path() / "Alias").string();
    // The target exists, so the alias itself would resolve, and the failures below can come only
    // from reaching it through a link.
    ASSERT_TRUE(platform::writeAliasFile(alias, {dir.path().string(), std::nullopt}));
    std::filesystem::create_symlink(alias, dir.path() / "Link");
    EXPECT_FALSE(platform::readAliasFile((dir.path() / "Link").string()));
    EXPECT_FALSE(platform::resolveAliasFile((dir.path() / "Link").string()));
}

TEST(AliasFile, FollowsAMovedTargetThroughItsBookmark) {
    TempDir dir;
    auto target = dir.mkdir("Projects/Old Name");
    auto bookmark = platform::makeBookmarkData(platform::Url::fileURLWithPath(target.string()));
    ASSERT_TRUE(bookmark);
    auto alias = (dir.path() / "Alias").string();
    ASSERT_TRUE(platform::writeAliasFile(alias, {target.string(), *bookmark}));
    // The new name is in the same parent folder, and the path stored in the alias is now out of
    // date. Only the bookmark can lead to the folder.
    auto moved = dir.path() / "Projects/New Name";
    std::filesystem::rename(target, moved);
    auto resolved = platform::resolveAliasFile(alias);
    ASSERT_TRUE(resolved) << resolved.error().description;
    EXPECT_EQ(*resolved, moved.string());
}

TEST(AliasFile, AMovedTargetKeepsANameThatIsNotUtf8) {
    TempDir dir;
    auto target = dir.write("Report", "");
    auto bookmark = platform::makeBookmarkData(platform::Url::fileURLWithPath(target.string()));
    ASSERT_TRUE(bookmark);
    auto alias = (dir.path() / "Alias").string();
    ASSERT_TRUE(platform::writeAliasFile(alias, {target.string(), *bookmark}));
    // E9 is a Latin-1 letter and not valid UTF-8 here. The resolved path must carry the raw byte,
    // since a replacement character would name a file that does not exist.
    auto moved = dir.path() / "R\xE9sum\xE9";
    std::filesystem::rename(target, moved);
    auto resolved = platform::resolveAliasFile(alias);
    ASSERT_TRUE(resolved) << resolved.error().description;
    EXPECT_EQ(*resolved, moved.string());
}

TEST(AliasFile, ATargetsFreedInodeGivenToANewFileIsNotFollowed) {
    TempDir dir;
    if (!bookmark_data::keepsBirthTimes(dir.path()))
        GTEST_SKIP() << dir.path() << " keeps no birth times";
    auto target = dir.write("Report.txt", "v1");
    auto bookmark = platform::makeBookmarkData(platform::Url::fileURLWithPath(target.string()));
    ASSERT_TRUE(bookmark);
    bookmark_data::waitForLaterBirths(target);
    auto alias = (dir.path() / "Alias").string();

    // Saved the way editors save: the target is now a new file, and its old inode another one's.
    fs::rename(dir.write(".Report.txt.tmp", "v2"), target);
    // Putting the inode of Notes.txt into the bookmark stages the reuse without depending on which
    // number the file system hands out next. The recorded birth time is still that of the first
    // Report.txt, so Notes.txt must not be taken for it and the recorded path wins.
    auto reused = bookmark_data::withInodeOf(*bookmark, dir.write("Notes.txt", "z"));
    ASSERT_TRUE(platform::writeAliasFile(alias, {target.string(), reused}));
    EXPECT_EQ(platform::resolveAliasFile(alias), target.string());

    // Deleted: the alias is broken, whichever file has the inode now.
    fs::remove(target);
    EXPECT_FALSE(platform::resolveAliasFile(alias));
}
