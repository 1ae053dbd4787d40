#include <filesystem>
#include <gtest/gtest.h>

#include "platform/files/bookmark.h"
#include "support/bookmark_data.h"
#include "support/temp_dir.h"

using platform::Url;
namespace fs = std::filesystem;

namespace {
Url urlOf(const fs::path& path) {
    return Url::fileURLWithPath(path.string());
}

// Whether the data resolves to the file at the path, as stale or as current.
::testing::AssertionResult resolvesTo(std::span<const std::uint8_t> data, const fs::path& path,
                                      bool isStale) {
    auto resolved = platform::resolveBookmarkData(data);
    if (!resolved)
        return ::testing::AssertionFailure() << "no file: " << resolved.error().description;
    if (resolved->url != urlOf(path))
        return ::testing::AssertionFailure() << "resolved to " << resolved->url.path();
    if (resolved->isStale != isStale)
        return ::testing::AssertionFailure() << (isStale ? "current" : "stale");
    return ::testing::AssertionSuccess();
}

// Tests of what the birth time tells apart need a file system that keeps one.
class BookmarkWithBirthTimes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!bookmark_data::keepsBirthTimes(dir.path()))
            GTEST_SKIP() << dir.path() << " keeps no birth times";
    }
    TempDir dir;
};
} // namespace

TEST(Bookmark, ResolvesAFileThatStayedPutAsCurrent) {
    TempDir dir;
    auto file = dir.write("Notes.txt", "x");
    auto data = platform::makeBookmarkData(urlOf(file));
    ASSERT_TRUE(data);
    EXPECT_TRUE(resolvesTo(*data, file, false));
}

TEST(Bookmark, AFolderResolvesToADirectoryURL) {
    TempDir dir;
    auto folder = dir.mkdir("Stuff");
    auto data = platform::makeBookmarkData(urlOf(folder));
    ASSERT_TRUE(data);
    auto resolved = platform::resolveBookmarkData(*data);
    ASSERT_TRUE(resolved);
    EXPECT_TRUE(resolved->url.hasDirectoryPath());
    EXPECT_EQ(resolved->url.path(), folder.string() + "/");
}

TEST(Bookmark, FollowsARenamedFileAndReportsItStale) {
    TempDir dir;
    auto file = dir.write("Old.txt", "x");
    dir.write("Other.txt", "y");
    auto data = platform::makeBookmarkData(urlOf(file));
    ASSERT_TRUE(data);
    fs::rename(file, dir.path() / "New.txt");
    EXPECT_TRUE(resolvesTo(*data, dir.path() / "New.txt", true));
}

TEST(Bookmark, FollowsAFileMovedIntoASubfolderOfItsFolderWithinTheSearchLimit) {
    TempDir dir;
    auto file = dir.write("Report.txt", "x");
    dir.mkdir("Archive");
    auto data = platform::makeBookmarkData(urlOf(file));
    ASSERT_TRUE(data);
    fs::rename(file, dir.path() / "Archive" / "Report 2.txt");
    EXPECT_TRUE(resolvesTo(*data, dir.path() / "Archive" / "Report 2.txt", true));

    // The folder's own entries are read first; with more of them than the search reads in all,
    // the subfolders are never reached.
    for (std::size_t i = 0; i < platform::bookmarkSearchLimit; ++i)
        dir.write(std::to_string(i), "");
    EXPECT_FALSE(platform::resolveBookmarkData(*data));
}

TEST_F(BookmarkWithBirthTimes, PrefersTheMovedFileOverANewFileAtTheOldPath) {
    auto file = dir.write("Doc.txt", "original");
    auto data = platform::makeBookmarkData(urlOf(file));
    ASSERT_TRUE(data);
    fs::rename(file, dir.path() / "Doc (moved).txt");
    dir.write("Doc.txt", "replacement");
    EXPECT_TRUE(resolvesTo(*data, dir.path() / "Doc (moved).txt", true));
}

TEST(Bookmark, AReplacedFileResolvesToItsPathAsStale) {
    TempDir dir;
    auto file = dir.write("App.bin", "v1");
    auto data = platform::makeBookmarkData(urlOf(file));
    ASSERT_TRUE(data);
    // Saved the safe way: the new file is written beside it and renamed over it.
    fs::rename(dir.write("App.bin.new", "v2"), file);
    EXPECT_TRUE(resolvesTo(*data, file, true));
}

TEST(Bookmark, ADeletedFileFailsToResolve) {
    TempDir dir;
    auto file = dir.write("Gone.txt", "x");
    auto data = platform::makeBookmarkData(urlOf(file));
    ASSERT_TRUE(data);
    fs::remove(file);
    EXPECT_FALSE(platform::resolveBookmarkData(*data));
}

TEST(Bookmark, MakingFailsForAMissingFileOrANonFileURL) {
    TempDir dir;
    EXPECT_FALSE(platform::makeBookmarkData(urlOf(dir.path() / "missing")));
    EXPECT_FALSE(platform::makeBookmarkData(*Url::parse("https://example.com/x")));
}

TEST(Bookmark, GarbageAndDamagedDataFailCleanly) {
    TempDir dir;
    auto file = dir.write("Real.txt", "x");
    auto good = platform::makeBookmarkData(urlOf(file));
    ASSERT_TRUE(good);

    std::vector<std::vector<std::uint8_t>> bad = {{}, {'R', 'V', 'B', 'K'}, {1, 2, 3}};
    auto truncated = *good;
    truncated.pop_back();
    bad.push_back(truncated);
    auto longer = *good;
    longer.push_back('x');
    bad.push_back(longer);
    auto wrongVersion = *good;
    wrongVersion[4] = 99;
    bad.push_back(wrongVersion);
    auto relative = *good;
    relative[relative.size() - file.string().size()] = 'x'; // the path's first byte
    bad.push_back(relative);
    auto unknownFlag = *good;
    unknownFlag[5] |= 4;
    bad.push_back(unknownFlag);
    auto badNanoseconds = *good;
    badNanoseconds[5] |= 2; // a birth time
    for (std::size_t i = 30; i < 34; ++i)
        badNanoseconds[i] = 0xFF;
    bad.push_back(badNanoseconds);
    auto firstWithBirthTime = bookmark_data::firstFormat(file);
    firstWithBirthTime[5] |= 2; // the first format has none
    bad.push_back(firstWithBirthTime);
    for (auto& data : bad)
        EXPECT_FALSE(platform::resolveBookmarkData(data)) << data.size();
}

TEST(Bookmark, WorksForANameThatIsNotUtf8) {
    TempDir dir;
    auto file = dir.write("caf\xE9.txt", "x"); // Latin-1, as older disks hold it
    auto data = platform::makeBookmarkData(urlOf(file));
    ASSERT_TRUE(data);
    EXPECT_TRUE(resolvesTo(*data, file, false));

    fs::rename(file, dir.path() / "caf\xE9 2.txt");
    EXPECT_TRUE(resolvesTo(*data, dir.path() / "caf\xE9 2.txt", true));
}

TEST_F(BookmarkWithBirthTimes, ANewFileGivenTheInodeOfADeletedOneIsNotFollowed) {
    auto file = dir.write("Report.txt", "x");
    auto data = platform::makeBookmarkData(urlOf(file));
    ASSERT_TRUE(data);
    bookmark_data::waitForLaterBirths(file);
    fs::remove(file);
    // Any new file in the folder may take the freed inode.
    auto reused = bookmark_data::withInodeOf(*data, dir.write("Other.txt", "y"));
    EXPECT_FALSE(platform::resolveBookmarkData(reused));

    // Once a file is back at the recorded path, the data resolves to it.
    dir.write("Report.txt", "back");
    EXPECT_TRUE(resolvesTo(reused, file, true));
}

TEST_F(BookmarkWithBirthTimes, AfterAnAtomicSaveTheSavedFileWinsOverTheOldInode) {
    auto file = dir.write("Report.txt", "v1");
    auto data = platform::makeBookmarkData(urlOf(file));
    ASSERT_TRUE(data);
    bookmark_data::waitForLaterBirths(file);
    // An editor's save: a temporary file renamed over the old one frees the old inode, which a
    // new file then takes.
    fs::rename(dir.write(".Report.txt.tmp", "v2"), file);
    auto reused = bookmark_data::withInodeOf(*data, dir.write("Notes.txt", "z"));
    EXPECT_TRUE(resolvesTo(reused, file, true));
}

TEST(Bookmark, DataWithoutABirthTimeTakesTheRecordedPathFirst) {
    TempDir dir;
    auto file = dir.write("Report.txt", "x");
    auto old = bookmark_data::firstFormat(file);

    // The same file: current, unless the file system keeps a birth time to record now.
    EXPECT_TRUE(resolvesTo(old, file, bookmark_data::keepsBirthTimes(file)));

    // Nothing at the path: the inode is followed.
    fs::rename(file, dir.path() / "Renamed.txt");
    EXPECT_TRUE(resolvesTo(old, dir.path() / "Renamed.txt", true));

    // A file at the path wins over the inode.
    dir.write("Report.txt", "new");
    EXPECT_TRUE(resolvesTo(old, file, true));
}
