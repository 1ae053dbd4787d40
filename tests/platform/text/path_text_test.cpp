/*
 * These table tests pin the path helpers as plain text functions: inputs go in as literals, and
 * the expected results are fixed strings, whatever the disk holds. The tables cover splitting off
 * the last component, joining, extensions and percent encoding. Rows about repeated slashes, the
 * root and the empty string set the edge rules that the helpers share. Each check streams its
 * input, so a failing row can be told from its neighbours.
 */
#include <gtest/gtest.h>

#include "platform/text/path_text.h"

namespace path = platform::path;

TEST(PathText, LastPathComponent) {
    // Trailing slashes are dropped before the last component is taken, so "/tmp/" gives "tmp". A
    // path made only of slashes has nothing left to name and collapses to "/", while an empty path
    // stays empty.
    for (auto [input, expected] : std::initializer_list<std::pair<const char*, const char*>>{
             {"/tmp/scratch.tiff", "scratch.tiff"},
             {"/tmp/scratch", "scratch"},
             {"/tmp/", "tmp"},
             {"scratch///", "scratch"},
             {"/", "/"},
             {"///", "/"},
             {"", ""},
             {"a", "a"},
             {"/Applications/Mail.app", "Mail.app"},
         })
        EXPECT_EQ(path::lastPathComponent(input), expected) << input;
}

TEST(PathText, AppendingPathComponent) {
    struct Case {
        const char* path;
        const char* component;
        const char* expected;
    };
    // Slashes at the joint and at the end collapse: "/tmp//" plus "/a//" gives "/tmp/a". An empty
    // base adds no leading slash, which keeps a relative name relative, and ".." is appended as
    // text without being resolved.
    for (auto c : std::initializer_list<Case>{
             {"/tmp", "scratch.tiff", "/tmp/scratch.tiff"},
             {"/tmp/", "scratch.tiff", "/tmp/scratch.tiff"},
             {"/", "scratch.tiff", "/scratch.tiff"},
             {"", "scratch.tiff", "scratch.tiff"},
             {"/tmp//", "/a//", "/tmp/a"},
             {"/tmp", "", "/tmp"},
             {"/tmp", "..", "/tmp/.."},
             {"/tmp", "a/b", "/tmp/a/b"},
         })
        EXPECT_EQ(path::appendingPathComponent(c.path, c.component), c.expected)
            << c.path << " + " << c.component;
}

TEST(PathText, DeletingLastPathComponent) {
    // The slashes before the removed component go too, so "a//b" gives "a". The root is its own
    // parent, and a bare name leaves the empty string.
    for (auto [input, expected] : std::initializer_list<std::pair<const char*, const char*>>{
             {"/tmp/scratch.tiff", "/tmp"},
             {"/tmp/lock/", "/tmp"},
             {"/tmp", "/"},
             {"/", "/"},
             {"scratch.tiff", ""},
             {"a//b", "a"},
         })
        EXPECT_EQ(path::deletingLastPathComponent(input), expected) << input;
}

TEST(PathText, Extensions) {
    struct Case {
        const char* path;
        const char* extension;
        const char* without;
    };
    // Only the last dot of the last component counts, hence "gz" for "archive.tar.gz" and nothing
    // for "/a.b/c". A leading dot, as in ".bashrc", or a final one, as in "name.", starts no
    // extension. Removing the extension also drops trailing slashes, even where there was no
    // extension to remove.
    for (auto c : std::initializer_list<Case>{
             {"/tmp/scratch.tiff", "tiff", "/tmp/scratch"},
             {"/tmp/archive.tar.gz", "gz", "/tmp/archive.tar"},
             {"scratch.bundle/", "bundle", "scratch"},
             {"/tmp/scratch..tiff", "tiff", "/tmp/scratch."},
             {"/tmp/scratch", "", "/tmp/scratch"},
             {"/tmp/", "", "/tmp"},
             {".bashrc", "", ".bashrc"},
             {"/home/.bashrc", "", "/home/.bashrc"},
             {"name.", "", "name."},
             {"/", "", "/"},
             {"", "", ""},
             {"/a.b/c", "", "/a.b/c"},
         }) {
        EXPECT_EQ(path::pathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(path::deletingPathExtension(c.path), c.without) << c.path;
    }
}

TEST(PathText, PercentEncodingKeepsPathCharactersAndEncodesTheRest) {
    struct Case {
        const char* decoded;
        const char* encoded;
    };
    // Each row is checked in both directions. Encoding works on UTF-8 bytes, so é becomes two
    // escapes, %C3%A9, and a literal percent sign must become %25 or decoding would misread it.
    for (auto c : std::initializer_list<Case>{
             {"/tmp/a b", "/tmp/a%20b"},
             {"/100%", "/100%25"},
             {"/q?#x", "/q%3F%23x"},
             {"/caf\xC3\xA9", "/caf%C3%A9"},
             {"/-._~!$&'()*+,;=:@", "/-._~!$&'()*+,;=:@"},
             {"/\"<>\\^`{|}", "/%22%3C%3E%5C%5E%60%7B%7C%7D"},
         }) {
        EXPECT_EQ(path::addingPercentEncoding(c.decoded), c.encoded) << c.decoded;
        EXPECT_EQ(path::removingPercentEncoding(c.encoded), c.decoded) << c.encoded;
    }
}

TEST(PathText, RemovingPercentEncodingRejectsMalformedSequences) {
    EXPECT_EQ(path::removingPercentEncoding("%41%62"), "Ab");
    EXPECT_EQ(path::removingPercentEncoding("%e2%80%a6"), "\xE2\x80\xA6");
    // The first three are broken escapes. The last two have correct hex digits but decode to bytes
    // that are not valid UTF-8: C3 is a lead byte with nothing after it.
    for (const char* bad : {"%", "%4", "a%zz", "%C3", "%FF%FE"})
        EXPECT_FALSE(path::removingPercentEncoding(bad)) << bad;
}
