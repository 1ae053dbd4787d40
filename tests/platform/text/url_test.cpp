/*
 * URL values are checked from both ends: built from file paths, which get percent-encoded, and
 * parsed from text, whose path is decoded again. A trailing slash marks a directory and survives
 * both directions. Parsing comes in a lenient form, which mainly needs a valid scheme, and a
 * strict one, which also refuses characters that must be escaped.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/text/url.h"

using platform::Url;

TEST(Url, FileURLFromPathInfersTheDirectoryHintFromATrailingSlash) {
    struct Case {
        const char* path;
        const char* text;
        bool isDirectory;
    };
    // With no hint given, only the slash at the end decides, so "/Applications/Café.app" counts as
    // no directory. The path read back equals the input, which shows that encoding and decoding
    // cancel out.
    for (auto c : std::initializer_list<Case>{
             {"/tmp/a b.txt", "file:///tmp/a%20b.txt", false},
             {"/tmp/", "file:///tmp/", true},
             {"/", "file:///", true},
             {"/Applications/Caf\xC3\xA9.app", "file:///Applications/Caf%C3%A9.app", false},
         }) {
        auto url = Url::fileURLWithPath(c.path);
        EXPECT_EQ(url.string(), c.text) << c.path;
        EXPECT_EQ(url.hasDirectoryPath(), c.isDirectory) << c.path;
        EXPECT_TRUE(url.isFileURL());
        EXPECT_EQ(url.path(), c.path);
    }
}

TEST(Url, ExplicitDirectoryHintAddsTheSlash) {
    // The slash is added only when absent, so both spellings of the folder give the same URL.
    EXPECT_EQ(Url::fileURLWithPath("/tmp", true).string(), "file:///tmp/");
    EXPECT_EQ(Url::fileURLWithPath("/tmp/", true).string(), "file:///tmp/");
    EXPECT_EQ(Url::fileURLWithPath("/tmp", false).string(), "file:///tmp");
}

TEST(Url, RelativePathIsTakenFromTheWorkingFolder) {
    // The expected value is read from the running process, because the folder the tests start in
    // is not fixed.
    auto cwd = std::filesystem::current_path().string();
    EXPECT_EQ(Url::fileURLWithPath("name.txt").path(), cwd + "/name.txt");
}

TEST(Url, PathIsDecodedAndKeepsItsTrailingSlash) {
    struct Case {
        const char* text;
        const char* path;
        const char* last;
    };
    for (auto c : std::initializer_list<Case>{
             {"file:///Users/me/My%20Folder/", "/Users/me/My Folder/", "My Folder"},
             {"file://localhost/tmp/x", "/tmp/x", "x"},
             {"file:///tmp/x?query#fragment", "/tmp/x", "x"},
             {"file:///", "/", "/"},
             {"shortcuts://open-shortcut?id=1", "", ""},
             {"x-apple.systempreferences:com.apple.Foo", "", ""},
             {"https://example.com/a/b%2Fc", "/a/b/c", "c"},
         }) {
        auto url = Url::parse(c.text);
        // This has to be an ASSERT: the next lines dereference the result, and a failed parse
        // would leave nothing to read.
        ASSERT_TRUE(url) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->lastPathComponent(), c.last) << c.text;
    }
}

TEST(Url, ParseNeedsAScheme) {
    EXPECT_EQ(Url::parse("x-apple.systempreferences:com.apple.Foo")->scheme(),
              "x-apple.systempreferences");
    // Schemes compare without regard to case, so "FILE" still makes a file URL.
    EXPECT_TRUE(Url::parse("FILE:///tmp")->isFileURL());
    EXPECT_FALSE(Url::parse("https://example.com")->isFileURL());
    // A scheme must start with a letter and hold no space. A bare path or a leading colon has none
    // at all.
    for (const char* bad : {"", "/tmp/x", "1abc:x", ":x", "a b:c"})
        EXPECT_FALSE(Url::parse(bad)) << bad;
}

TEST(Url, StrictParsingRefusesCharactersThatURLsDoNotAllow) {
    for (const char* good :
         {"https://www.debian.org/", "shortcuts://open-shortcut?id=4A1B-00",
          "x-apple.systempreferences:com.apple.preference.security?Privacy_Automation",
          "mailto:a@b.c", "https://h/a%20b#frag"})
        EXPECT_TRUE(Url::parseStrict(good)) << good;
    // An escape needs two hex digits, so "%2" and "%zz" fail. Raw é is refused here even though it
    // is valid UTF-8; it would have to be written as %C3%A9.
    for (const char* bad :
         {"", "no scheme", "https://a b", "https://a/%2", "https://a/%zz", "https://a/\"x\"",
          "https://a/\xc3\xa9", "shortcuts://x?id=a\tb", "https://a/<b>", "https://a/{b}"})
        EXPECT_FALSE(Url::parseStrict(bad)) << bad;
}

TEST(Url, AppendingPathComponent) {
    auto folder = Url::fileURLWithPath("/tmp/", true);
    EXPECT_EQ(folder.appendingPathComponent("a b.txt").string(), "file:///tmp/a%20b.txt");
    EXPECT_EQ(Url::fileURLWithPath("/tmp", false).appendingPathComponent("sub", true).string(),
              "file:///tmp/sub/");
    // The component goes at the end of the path, before the query, which is carried over
    // unchanged.
    EXPECT_EQ(Url::parse("https://h/x?q=1")->appendingPathComponent("y").string(),
              "https://h/x/y?q=1");
}
