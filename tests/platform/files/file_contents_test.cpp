/*
 * Checks two ways to read a whole file. One takes a file URL and reports errors with codes that
 * tell a missing file from one that cannot be read. The other takes a path and a size limit and
 * gives nothing for whatever is not a regular file within that limit.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/file_contents.h"
#include "support/temp_dir.h"

using platform::Url;

TEST(FileContents, ReadsEveryByte) {
    TempDir dir;
    std::string contents(200000, '\0');
    // Since 7 is odd, i * 7 takes all 256 byte values in every run of 256, NUL and line breaks
    // among them: i = 37 gives 259, stored as 3.
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 7);
    auto file = dir.write("data.bin", contents);
    auto bytes = platform::readFileContents(Url::fileURLWithPath(file.string()));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), contents);
    // An empty file is a success with no bytes, not a failure.
    EXPECT_TRUE(
        platform::readFileContents(Url::fileURLWithPath(dir.write("empty", "").string()))->empty());
}

TEST(FileContents, FailuresCarryTheFileReadingCodes) {
    TempDir dir;
    auto missing = platform::readFileContents(Url::fileURLWithPath((dir.path() / "no").string()));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(
        missing.error().is(platform::cocoaErrorDomain, platform::cocoa::fileReadNoSuchFile));
    // The folder exists, so the code must differ from that of a missing file.
    auto folder = platform::readFileContents(Url::fileURLWithPath(dir.path().string() + "/"));
    ASSERT_FALSE(folder);
    EXPECT_TRUE(folder.error().is(platform::cocoaErrorDomain, platform::cocoa::fileReadUnknown));
    EXPECT_FALSE(platform::readFileContents(*Url::parse("https://example.com/x")));
}

TEST(FileContents, ReadsAFileWhoseNameIsNotUtf8) {
    TempDir dir;
    auto file = dir.write("caf\xE9.plist", "bytes");
    auto bytes = platform::readFileContents(Url::fileURLWithPath(file.string()));
    ASSERT_TRUE(bytes) << bytes.error().description;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "bytes");
}

TEST(SmallRegularFile, OnlyARegularFileWithinTheLimitIsRead) {
    TempDir dir;
    auto small = dir.write("small", "twelve bytes");
    auto large = dir.write("large", std::string(2000, 'x'));
    std::filesystem::create_symlink(small, dir.path() / "link");
    auto fifo = dir.path() / "fifo";
    // Opening a pipe for reading normally blocks until a writer comes, and here none does. A
    // reader that opened it that way would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The limit is inclusive: the text is 12 bytes long, so 12 reads it all and 11 below gives
    // nothing rather than the first 11 bytes.
    EXPECT_EQ(platform::readSmallRegularFile(small.string(), 12), "twelve bytes");
    // A link to a regular file is followed here, unlike with alias files.
    EXPECT_EQ(platform::readSmallRegularFile((dir.path() / "link").string(), 100), "twelve bytes");
    EXPECT_EQ(platform::readSmallRegularFile(small.string(), 11), std::nullopt);
    EXPECT_EQ(platform::readSmallRegularFile(large.string(), 1999), std::nullopt);
    EXPECT_EQ(platform::readSmallRegularFile(large.string(), 2000)->size(), 2000u);
    // A folder, a pipe (never waited on) and nothing at all.
    EXPECT_EQ(platform::readSmallRegularFile(dir.path().string(), 1 << 20), std::nullopt);
    EXPECT_EQ(platform::readSmallRegularFile(fifo.string(), 1 << 20), std::nullopt);
    EXPECT_EQ(platform::readSmallRegularFile((dir.path() / "none").string(), 10), std::nullopt);
}
