/*
 * Checks a defaults domain kept in one property list file: what it writes, what it reads back and
 * what survives when a step fails. A write either replaces the whole file or leaves the old one,
 * with no temporary file left beside it. Reading gives a dictionary in each case tested, empty if
 * the content cannot be used, and such content is kept under another name once a write follows.
 * Many tests read through a second object on the same path, so that the answer must come from the
 * disk.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

#include "platform/defaults/file_defaults_domain.h"
#include "support/temp_dir.h"

using platform::FileDefaultsDomain;
using platform::PlistValue;

namespace {

// Gives the raw bytes, unchanged by any text conversion. A file that cannot be opened gives an
// empty string rather than an error.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Directory iteration has no fixed order, so the names are sorted to compare equal to a written
// list.
std::vector<std::string> fileNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The count tells one write from another in the checks below.
PlistValue domain(std::int64_t count) {
    return PlistValue::dictionary({{"LaunchCount", PlistValue::integer(count)}});
}

TEST(FileDefaultsDomain, WritesABinaryPropertyListThatReadsBack) {
    TempDir folder;
    // The parent folder does not exist yet, so the write has to create it.
    const auto path = folder.path() / "new folder" / "com.example.App.plist";
    FileDefaultsDomain file(path);
    EXPECT_EQ(file.read(), PlistValue::dictionary()) << "nothing stored yet";
    ASSERT_TRUE(file.write(domain(4)));
    EXPECT_TRUE(contents(path).starts_with("bplist00"));
    EXPECT_EQ(FileDefaultsDomain(path).read(), domain(4));
    // A temporary file left behind would show up as a second name.
    EXPECT_EQ(fileNames(path.parent_path()), std::vector<std::string>{"com.example.App.plist"});
}

TEST(FileDefaultsDomain, AWriteFailingMidwayLeavesThePreviousFile) {
    TempDir folder;
    const auto path = folder.path() / "com.example.App.plist";
    ASSERT_TRUE(FileDefaultsDomain(path).write(domain(1)));
    const std::string before = contents(path);

    // The disk fills after a few bytes.
    FileDefaultsDomain full(
        path,
        [](int fd, std::span<const std::uint8_t> bytes) -> std::expected<void, platform::Failure> {
            // Really puts five bytes into the open file before reporting a full disk, so the
            // failure comes with partial content already written. Had the descriptor been the
            // target itself, the comparison with the earlier bytes would fail. EIO marks the case
            // where even these five bytes could not be written, and the ENOSPC check below would
            // then expose it.
            if (::write(fd, bytes.data(), 5) != 5)
                return std::unexpected(platform::Failure::posix(EIO, "write"));
            return std::unexpected(platform::Failure::posix(ENOSPC, "write"));
        });
    auto result = full.write(domain(2));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ENOSPC);
    // The error must name the file being stored, not just repeat the system's reason.
    EXPECT_NE(result.error().description.find(path.string()), std::string::npos)
        << result.error().description;
    EXPECT_EQ(contents(path), before);
    EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"com.example.App.plist"})
        << "the temporary file is removed";
}

TEST(FileDefaultsDomain, ReportsARenameThatCannotReplaceTheTarget) {
    TempDir folder;
    const auto path = folder.mkdir("com.example.App.plist"); // a folder where the file should be
    // Content inside the folder shows that it is not cleared away to make room for the file.
    folder.write("com.example.App.plist/inside", "kept");
    auto result = FileDefaultsDomain(path).write(domain(1));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, platform::posixErrorDomain);
    EXPECT_EQ(contents(path / "inside"), "kept");
    EXPECT_EQ(fileNames(folder.path()), std::vector<std::string>{"com.example.App.plist"});
}

TEST(FileDefaultsDomain, ReportsAFolderThatCannotBeMade) {
    TempDir folder;
    // A regular file in the place of the parent folder makes creation fail whatever permissions
    // the user running the test has.
    folder.write("blocker", "a file");
    auto result = FileDefaultsDomain(folder.path() / "blocker" / "App.plist").write(domain(1));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().domain, platform::posixErrorDomain);
}

TEST(FileDefaultsDomain, AValueThatCannotBeEncodedLeavesThePreviousFile) {
    TempDir folder;
    const auto path = folder.path() / "App.plist";
    FileDefaultsDomain file(path);
    ASSERT_TRUE(file.write(domain(1)));
    // The byte C3 opens a two-byte UTF-8 sequence and nothing follows it, so the string has no
    // valid encoding. The failure belongs to the property list and carries the Cocoa domain
    // instead of the POSIX one.
    auto result = file.write(PlistValue::dictionary({{"Bad", PlistValue::string("\xC3")}}));
    ASSERT_FALSE(result);
    EXPECT_TRUE(
        result.error().is(platform::cocoaErrorDomain, platform::cocoa::propertyListWriteInvalid));
    EXPECT_EQ(file.read(), domain(1));
}

TEST(FileDefaultsDomain, ReadsUnreadableOrForeignContentAsEmpty) {
    TempDir folder;
    // Three ways to be unusable: no property list at all, the binary signature with no valid body,
    // and a well-formed list whose root is an array.
    for (std::string_view content :
         {std::string_view("not a property list"), std::string_view("bplist00 truncated"),
          std::string_view("<plist><array/></plist>")}) {
        const auto path = folder.write("App.plist", content);
        EXPECT_EQ(FileDefaultsDomain(path).read(), PlistValue::dictionary()) << content;
    }
    const auto xml =
        folder.write("Xml.plist", "<plist><dict><key>A</key><integer>3</integer></dict></plist>");
    EXPECT_EQ(FileDefaultsDomain(xml).read(),
              PlistValue::dictionary({{"A", PlistValue::integer(3)}}));
}

TEST(FileDefaultsDomain, KeepsUnreadableContentAsideSoTheNextWriteLosesNothing) {
    TempDir folder;
    const auto path = folder.write("App.plist", "not a property list");
    FileDefaultsDomain file(path);
    // The read comes before the write, as it would in an application that loads its defaults and
    // then changes one; the empty result must not lead to the old bytes being lost.
    EXPECT_EQ(file.read(), PlistValue::dictionary());
    ASSERT_TRUE(file.write(domain(1)));
    EXPECT_EQ(FileDefaultsDomain(path).read(), domain(1));
    EXPECT_EQ(contents(folder.path() / "App.plist.unreadable"), "not a property list");
    // A file that reads well is left where it is.
    EXPECT_EQ(fileNames(folder.path()),
              (std::vector<std::string>{"App.plist", "App.plist.unreadable"}));
}

TEST(FileDefaultsDomain, KeepsEveryUnreadableFileNumberedWhenTheNameIsTaken) {
    TempDir folder;
    const auto path = folder.path() / "App.plist";
    // Each round puts unreadable content over the good file left by the round before. The first
    // copy takes the plain suffix and numbering starts at 2, so "second" lands in .unreadable.2
    // and "third" in .unreadable.3.
    for (const char* content : {"first", "second", "third"}) {
        folder.write("App.plist", content);
        // A new object each round means the next free number has to be found from the files on
        // disk, not from a counter in memory.
        FileDefaultsDomain file(path);
        EXPECT_EQ(file.read(), PlistValue::dictionary()) << content;
        ASSERT_TRUE(file.write(domain(1)));
    }
    EXPECT_EQ(contents(folder.path() / "App.plist.unreadable"), "first");
    EXPECT_EQ(contents(folder.path() / "App.plist.unreadable.2"), "second");
    EXPECT_EQ(contents(folder.path() / "App.plist.unreadable.3"), "third");
    EXPECT_EQ(FileDefaultsDomain(path).read(), domain(1));
}

} // namespace
