/*
 * Checks that reading a folder gives each entry the right kind, hidden flag and shown name, and
 * that three ways of reading agree: the whole listing, the full read of one path and the read of
 * its kind alone. A fixture builds one folder of sample entries, and the tests turn each listing
 * of it into a map by name before comparing. The remaining tests cover names that are not UTF-8,
 * folders and files that cannot be read, and the steps from links and file URLs to plain paths.
 */
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

#include "platform/files/alias_file.h"
#include "platform/files/directory_listing.h"
#include "platform/files/file_system_path.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using platform::EntryResourceValues;

namespace {

// A resource value has two levels: the outer one is empty when the read failed, the inner one when
// the value was not read. Both count as false here, so tests that must tell them apart look at the
// levels themselves.
bool isTrue(const platform::ResourceValue<bool>& value) {
    return value.has_value() && value->value_or(false);
}

// The tables below fill these by position, so a change of order here must be made in flagsOf and
// in each table row too.
struct Flags {
    bool alias, link, directory, package, hidden;
    friend bool operator==(const Flags&, const Flags&) = default;
};

// GoogleTest prints a mismatch with this operator, which it finds because it stands in the same
// namespace as Flags.
std::ostream& operator<<(std::ostream& out, const Flags& f) {
    return out << "alias=" << f.alias << " link=" << f.link << " dir=" << f.directory
               << " package=" << f.package << " hidden=" << f.hidden;
}

Flags flagsOf(const EntryResourceValues& values) {
    return {isTrue(values.isAliasFile), isTrue(values.isSymbolicLink), isTrue(values.isDirectory),
            isTrue(values.isPackage), isTrue(values.isHidden)};
}

// Directory order is unspecified, so the tests look entries up by name. A name listed twice would
// be dropped here without notice.
std::map<std::string, platform::ListedFile> byName(std::vector<platform::ListedFile> files) {
    std::map<std::string, platform::ListedFile> result;
    // A pair builds its key before its value, so the name is copied before the file is moved from.
    for (auto& file : files)
        result.emplace(file.name, std::move(file));
    return result;
}

// A folder with one of each kind of thing a listing tells apart.
class DirectoryListingTest : public ::testing::Test {
protected:
    // Makes 15 entries, 3 of them hidden. The tests count on both numbers, so a new entry also
    // needs a table row and new totals.
    DirectoryListingTest() {
        dir.write("plain.txt", "hello");
        dir.mkdir("Folder");
        dir.mkdir("Mail.app");
        dir.mkdir("Plugin.PlugIn");
        fs::create_symlink(dir.path() / "Mail.app", dir.path() / "Link to Mail.app");
        dir.mkdir("Tool.kext");
        // A package name on a regular file: the extension alone must not make a package.
        dir.write("notes.app", "a file, not a package");
        dir.write(".dotfile", "");
        dir.write("Listed Hidden", "");
        // The list ends its first line with CR LF, names a file that does not exist and has a
        // blank line. "Listed Hidden" must still be matched without the "\r".
        dir.write(".hidden", "Listed Hidden\r\nMissing Name\n\n");
        EXPECT_TRUE(platform::writeAliasFile((dir.path() / "Alias").string(),
                                             {(dir.path() / "Folder").string(), std::nullopt}));
        fs::create_symlink(dir.path() / "Folder", dir.path() / "Link to Folder");
        fs::create_symlink(dir.path() / "Alias", dir.path() / "Link to Alias");
        // The target does not exist, so reading this entry must not depend on following the link.
        fs::create_symlink(dir.path() / "nowhere", dir.path() / "Dangling");
        // Starts like an alias file but is too large to be one.
        dir.write("Big", std::string(platform::aliasFileMagic) +
                             std::string(platform::aliasFileMaximumSize, 'x'));
    }
    TempDir dir;
};

} // namespace

TEST_F(DirectoryListingTest, ReadsEachResourceValue) {
    auto listing = platform::contentsOfDirectory(dir.path().string(), false);
    ASSERT_TRUE(listing) << listing.error().description;
    auto files = byName(*listing);
    struct Case {
        const char* name;
        Flags flags;
        const char* shown = nullptr;
    };
    // The flags describe the entry itself: "Link to Mail.app" is a link, neither a directory nor a
    // package, though its shown name loses ".app" like its target's. Without a third column the
    // shown name is the file name.
    for (auto c : std::initializer_list<Case>{
             {"plain.txt", {false, false, false, false, false}},
             {"Folder", {false, false, true, false, false}},
             {"Mail.app", {false, false, true, true, false}, "Mail"},
             {"Link to Mail.app", {false, true, false, false, false}, "Link to Mail"},
             {"Plugin.PlugIn", {false, false, true, true, false}},
             {"Tool.kext", {false, false, true, true, false}},
             {"notes.app", {false, false, false, false, false}},
             {".dotfile", {false, false, false, false, true}},
             {".hidden", {false, false, false, false, true}},
             {"Listed Hidden", {false, false, false, false, true}},
             {"Alias", {true, false, false, false, false}},
             {"Link to Folder", {false, true, false, false, false}},
             {"Link to Alias", {false, true, false, false, false}},
             {"Dangling", {false, true, false, false, false}},
             {"Big", {false, false, false, false, false}},
         }) {
        ASSERT_TRUE(files.contains(c.name)) << c.name;
        auto& file = files.at(c.name);
        EXPECT_EQ(flagsOf(file.values), c.flags) << c.name;
        EXPECT_EQ(file.path, (dir.path() / c.name).string());
        // Both levels must hold a value before the double dereference that follows.
        ASSERT_TRUE(file.values.localizedName && *file.values.localizedName);
        EXPECT_EQ(**file.values.localizedName, c.shown ? c.shown : c.name);
        // The single-file read agrees with the listing.
        EXPECT_EQ(flagsOf(platform::entryResourceValues(file.path)), c.flags) << c.name;
        // The kind alone agrees too, and neither the hidden flag nor the name is read.
        auto kind = platform::entryKindValues(file.path);
        // The kind read leaves the hidden flag unread, which flagsOf turns into false. For
        // ".dotfile" the expected hidden=1 therefore becomes 0.
        auto expected = c.flags;
        expected.hidden = false;
        EXPECT_EQ(flagsOf(kind), expected) << c.name;
        // The outer level is present and the inner one empty, which means "not read" rather than
        // "failed".
        EXPECT_TRUE(kind.isHidden && !*kind.isHidden) << c.name;
        EXPECT_TRUE(kind.localizedName && !*kind.localizedName) << c.name;
    }
    // Catches entries that the table does not name, such as "." and "..".
    EXPECT_EQ(files.size(), 15u);
    // A folder's trailing "/" does not make a link to it a folder.
    auto linkWithSlash = (dir.path() / "Link to Folder").string() + "/";
    // With a trailing slash the system resolves the link even for lstat, so a read of the
    // unchanged string would describe the folder.
    EXPECT_EQ(flagsOf(platform::entryKindValues(linkWithSlash)),
              flagsOf(platform::entryResourceValues(linkWithSlash)));
    // The comparison above would also pass if both reads were wrong in the same way, so this pins
    // the answer.
    EXPECT_TRUE(isTrue(platform::entryKindValues(linkWithSlash).isSymbolicLink));
}

namespace {

// Reads a folder as a file system that keeps no types in its entries does.
dirent* readWithoutTypes(DIR* dir) {
    // The entry belongs to the directory stream, so it can be changed in place until the next
    // readdir. Null, at the end or on an error, is passed on as it is.
    dirent* entry = ::readdir(dir);
    if (entry)
        entry->d_type = DT_UNKNOWN;
    return entry;
}

// Every value of a listed file, "?" for a value that was not read and "!" for a failed read.
std::string describe(const platform::ListedFile& file) {
    auto flag = [](const platform::ResourceValue<bool>& value) {
        return !value ? "!" : !*value ? "?" : **value ? "1" : "0";
    };
    const auto& v = file.values;
    // For the name, a failed read and a value not read both give "?".
    return std::string("alias=") + flag(v.isAliasFile) + " link=" + flag(v.isSymbolicLink) +
           " dir=" + flag(v.isDirectory) + " package=" + flag(v.isPackage) +
           " hidden=" + flag(v.isHidden) + " name=" + v.localizedName.value_or("?").value_or("?");
}

} // namespace

// Lists the same folder under three filters, each with and without entry types, and compares every
// value with the plain listing. What a filter skips must read as unknown, not as false, and
// missing types must change nothing.
TEST_F(DirectoryListingTest, LooksIntoTheRegularFilesItIsToldToWithOrWithoutEntryTypes) {
    struct Case {
        const char* what;
        std::function<bool(std::string_view)> mayBeAliasFile;
        std::map<std::string, std::string> alias; // the alias value of the regular files
    };
    // The two extremes for the seven regular files: with none looked into all are "?", with every
    // one looked into only "Alias" is "1".
    std::map<std::string, std::string> none, every;
    for (auto name :
         {"plain.txt", "notes.app", ".dotfile", ".hidden", "Listed Hidden", "Alias", "Big"}) {
        none[name] = "?";
        every[name] = std::string(name) == "Alias" ? "1" : "0";
    }
    auto some = none;
    some["Alias"] = "1";
    some["Big"] = "0";
    // An empty function stands for no filter, so every regular file is looked into.
    for (const auto& c : std::vector<Case>{
             {"every file", {}, every},
             {"none", [](std::string_view) { return false; }, none},
             {"some", [](std::string_view name) { return name == "Alias" || name == "Big"; }, some},
         }) {
        platform::ListingOptions typed{.mayBeAliasFile = c.mayBeAliasFile};
        auto untyped = typed;
        untyped.readEntry = readWithoutTypes;
        auto withTypes = platform::contentsOfDirectory(dir.path().string(), typed);
        auto withoutTypes = platform::contentsOfDirectory(dir.path().string(), untyped);
        ASSERT_TRUE(withTypes && withoutTypes) << c.what;
        auto expected = byName(*platform::contentsOfDirectory(dir.path().string(), false));
        auto files = byName(*withTypes);
        auto unknown = byName(*withoutTypes);
        ASSERT_EQ(files.size(), expected.size()) << c.what;
        ASSERT_EQ(unknown.size(), expected.size()) << c.what;
        for (const auto& [name, file] : expected) {
            // Only the alias value of a file not looked into differs from the whole listing.
            auto whole = describe(file);
            // Folders and links are not in the map and keep their value from the plain listing.
            // The 6 is the length of "alias=", so one character is swapped: for plain.txt with the
            // filter "none", "alias=0 link=0" becomes "alias=? link=0".
            if (c.alias.contains(name))
                whole.replace(whole.find("alias=") + 6, 1, c.alias.at(name));
            EXPECT_EQ(describe(files.at(name)), whole) << c.what << ": " << name;
            EXPECT_EQ(describe(unknown.at(name)), whole) << c.what << ", no types: " << name;
        }
    }
}

TEST_F(DirectoryListingTest, SkipsHiddenFilesWhenAsked) {
    auto listing = platform::contentsOfDirectory(dir.path().string(), true);
    ASSERT_TRUE(listing);
    auto files = byName(*listing);
    for (auto hidden : {".dotfile", ".hidden", "Listed Hidden"})
        EXPECT_FALSE(files.contains(hidden)) << hidden;
    EXPECT_TRUE(files.contains("plain.txt"));
    // The 15 entries of the fixture less the 3 hidden ones.
    EXPECT_EQ(files.size(), 12u);
}

TEST(DirectoryListing, KeepsTheRawBytesOfNamesThatAreNotUtf8) {
    TempDir dir;
    std::string name = "caf\xE9 \xFF.txt"; // Latin-1, not UTF-8
    dir.write(name, "");
    auto listing = platform::contentsOfDirectory(dir.path().string(), false);
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), 1u);
    auto& file = listing->front();
    EXPECT_EQ(file.name, name);
    EXPECT_EQ(file.path, dir.path().string() + "/" + name);
    // Each byte that is not UTF-8 becomes U+FFFD, the bytes EF BF BD: 0xE9 opens a three-byte
    // sequence but a space follows, and 0xFF is never valid. Only the shown name changes, as the
    // file can be opened by its raw bytes alone.
    EXPECT_EQ(**file.values.localizedName, "caf\xEF\xBF\xBD \xEF\xBF\xBD.txt");
    EXPECT_FALSE(isTrue(file.values.isDirectory));
}

TEST(DirectoryListing, FailsForFoldersItCannotRead) {
    TempDir dir;
    auto file = dir.write("file", "");
    EXPECT_FALSE(platform::contentsOfDirectory((dir.path() / "missing").string(), false));
    EXPECT_FALSE(platform::contentsOfDirectory(file.string(), false));

    auto locked = dir.mkdir("locked");
    // Written before the folder is locked, since afterwards nothing could be created inside.
    dir.write("locked/inside", "");
    fs::permissions(locked, fs::perms::none);
    // A process that may override file permissions, such as root's, would read the folder in spite
    // of its mode and never see EACCES.
    runWithoutFilePermissionOverride([&] {
        auto listing = platform::contentsOfDirectory(locked.string(), false);
        ASSERT_FALSE(listing);
        EXPECT_EQ(listing.error().code, EACCES);
    });
}

TEST(DirectoryListing, ReportsFailureForAFileThatIsNotThere) {
    TempDir dir;
    for (auto values : {platform::entryResourceValues((dir.path() / "missing").string()),
                        platform::entryKindValues((dir.path() / "missing").string())}) {
        // Tests the outer level: the read must have failed, which is not the same as a value of
        // false.
        EXPECT_FALSE(values.isDirectory);
        EXPECT_FALSE(values.isAliasFile);
        EXPECT_FALSE(values.isSymbolicLink);
        EXPECT_FALSE(values.isPackage);
    }
}

TEST(DirectoryListing, ResolvesSymbolicLinksInAPath) {
    TempDir dir;
    auto real = dir.mkdir("real/inner");
    fs::create_symlink(dir.path() / "real", dir.path() / "link");
    auto resolved = platform::resolvingSymlinksInPath((dir.path() / "link/inner").string());
    ASSERT_TRUE(resolved);
    // Compared with the canonical path, because the temporary folder may itself lie behind a link.
    EXPECT_EQ(*resolved, fs::canonical(real).string());
    EXPECT_FALSE(platform::resolvingSymlinksInPath((dir.path() / "link/missing").string()));
}

TEST(FileSystemPath, DecodesRawBytes) {
    struct Case {
        std::string path;
        bool isDirectory;
        std::string expected;
    };
    // Each path goes into a URL and back. The "%" must survive the escaping, raw bytes must stay
    // as they are, and the directory flag must add no "/" to "/tmp/100%/x" while the root keeps
    // its own.
    for (const auto& c : std::vector<Case>{
             {"/tmp/a b.txt", false, "/tmp/a b.txt"},
             {"/tmp/caf\xE9 \xFF", false, "/tmp/caf\xE9 \xFF"},
             {"/tmp/100%/x", true, "/tmp/100%/x"},
             {"/", true, "/"},
         }) {
        auto url = platform::Url::fileURLWithPath(c.path, c.isDirectory);
        EXPECT_EQ(platform::fileSystemPath(url), c.expected) << url.string();
    }
    // The host and the query are no part of the path; a URL that is not a file URL gives an empty
    // one.
    EXPECT_EQ(platform::fileSystemPath(*platform::Url::parse("file://localhost/tmp/x?q")),
              "/tmp/x");
    EXPECT_EQ(platform::fileSystemPath(*platform::Url::parse("https://example.com/a")), "");
}
