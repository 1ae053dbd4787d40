#include <filesystem>
#include <gtest/gtest.h>

#include "platform/files/file_contents.h"
#include "support/temp_dir.h"

using platform::Url;

TEST(FileContents, ReadsEveryByte) {
    TempDir dir;
    std::string contents(200000, '\0');
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>(i * 7);
    auto file = dir.write("data.bin", contents);
    auto bytes = platform::readFileContents(Url::fileURLWithPath(file.string()));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), contents);
    EXPECT_TRUE(
        platform::readFileContents(Url::fileURLWithPath(dir.write("empty", "").string()))->empty());
}

TEST(FileContents, FailuresCarryTheFileReadingCodes) {
    TempDir dir;
    auto missing = platform::readFileContents(Url::fileURLWithPath((dir.path() / "no").string()));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(
        missing.error().is(platform::cocoaErrorDomain, platform::cocoa::fileReadNoSuchFile));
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
