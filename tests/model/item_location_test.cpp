/*
 * Checks how an ItemLocation is turned back into a file. The bookmark is tried first, then the
 * stored path, then the relocation folders with the path's last component, and the result says
 * whether the stored data should be refreshed. The fixture works in two temporary folders: home
 * holds the user's files, and root stands in for the root of the system. The remaining tests cover
 * equality and hashing, path normalisation and the display name of a file.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "model/item_location.h"
#include "platform/files/bookmark.h"
#include "platform/sim/sim_file_resources.h"
#include "platform/sim/sim_system_paths.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using model::ItemLocation;
using platform::Url;
using Resolution = ItemLocation::Resolution;
using Source = Resolution::Source;
namespace fs = std::filesystem;

// Fixture that redirects system paths into a temporary folder, so that applications installed on
// the machine cannot influence a relocation search.
class ItemLocationTest : public SimTest {
protected:
    ItemLocationTest() { sim().get<platform::sim::SimSystemPaths>().root = root.path().string(); }

    // A file or folder under the simulated system's root.
    fs::path system(const std::string& fixedPath) { return root.path().string() + fixedPath; }
    static Url urlOf(const fs::path& path) { return Url::fileURLWithPath(path.string()); }
    // The path must name an existing file, because the optional result is dereferenced directly; a
    // missing file yields no bookmark.
    static std::vector<std::uint8_t> bookmarkOf(const fs::path& path) {
        return *platform::makeBookmarkData(urlOf(path));
    }

    TempDir root;
    TempDir home;
};

// Without a bookmark the path alone finds the item, and the result asks for a refresh so that a
// bookmark can be stored.
TEST_F(ItemLocationTest, AStoredPathOfAnExistingFileResolvesAndAsksForARefresh) {
    auto file = home.write("Notes.txt", "x");
    auto folder = home.mkdir("Folder");
    for (auto& path : {file, folder}) {
        auto resolved = ItemLocation{std::nullopt, path.string(), std::nullopt}.resolve();
        ASSERT_TRUE(resolved) << path;
        EXPECT_EQ(resolved->first, urlOf(path));
        EXPECT_EQ(resolved->second, Resolution::needsRefresh(Source::storedPath));
    }
}

// Both files exist, so the returned URL shows which source was preferred.
TEST_F(ItemLocationTest, ACurrentBookmarkWinsOverTheStoredPath) {
    auto target = home.write("Target.txt", "x");
    auto other = home.write("Other.txt", "y");
    ItemLocation location{bookmarkOf(target), other.string(), "Other.txt"};
    auto resolved = location.resolve();
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->first, urlOf(target));
    EXPECT_EQ(resolved->second, Resolution::bookmark());
}

// After the rename the stored path names nothing, so After.txt can be reached through the bookmark
// alone. The result nevertheless carries Source::storedPath, the same value as for an item found
// by its path.
TEST_F(ItemLocationTest, AStaleBookmarkFollowsTheFileAndAsksForARefresh) {
    auto target = home.write("Before.txt", "x");
    ItemLocation location{bookmarkOf(target), target.string(), "Before.txt"};
    fs::rename(target, home.path() / "After.txt");
    auto resolved = location.resolve();
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->first, urlOf(home.path() / "After.txt"));
    EXPECT_EQ(resolved->second, Resolution::needsRefresh(Source::storedPath));
}

// Three arbitrary bytes do not form a bookmark. They are treated like a missing one instead of
// ending the search.
TEST_F(ItemLocationTest, ABrokenBookmarkFallsThroughToThePath) {
    auto file = home.write("Notes.txt", "x");
    ItemLocation location{std::vector<std::uint8_t>{1, 2, 3}, file.string(), std::nullopt};
    auto resolved = location.resolve();
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->first, urlOf(file));
    EXPECT_EQ(resolved->second, Resolution::needsRefresh(Source::storedPath));
}

// Puts a copy into every relocation folder and removes the one just found in each round. Round i
// must then find the copy in folder i, which fixes the order of the whole list. The stored path
// under home is never created.
TEST_F(ItemLocationTest, AMovedApplicationIsFoundInTheEarliestRelocationFolder) {
    auto stored = (home.path() / "Applications" / "Chess.app").string();
    std::vector<fs::path> copies;
    for (auto folder : model::relocationFolders)
        copies.push_back(root.mkdir(system(std::string(folder) + "/Chess.app")));
    for (std::size_t i = 0; i < copies.size(); ++i) {
        auto resolved = ItemLocation{std::nullopt, stored, "Chess.app"}.resolve();
        ASSERT_TRUE(resolved) << i;
        EXPECT_EQ(resolved->first, urlOf(copies[i])) << model::relocationFolders[i];
        EXPECT_EQ(resolved->second, Resolution::needsRefresh(Source::relocated));
        fs::remove(copies[i]);
    }
    // With the last copy gone no folder is left to search.
    EXPECT_FALSE(ItemLocation({std::nullopt, stored, "Chess.app"}).resolve());
}

// The display name is "Chess" without the extension, so the match has to come from the last
// component of the stored path, Chess.app.
TEST_F(ItemLocationTest, RelocationFindsAnAppMovedFromApplicationsToSystemApplications) {
    auto moved = root.mkdir(system("/System/Applications/Chess.app"));
    auto resolved =
        ItemLocation{std::nullopt, system("/Applications/Chess.app").string(), "Chess"}.resolve();
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->first, urlOf(moved));
}

// Appended to a relocation folder, ".." would name its parent and "." the folder itself. Both
// exist here and would be returned as the item if they were not skipped. An empty path has no last
// component to search for.
TEST_F(ItemLocationTest, RelocationSkipsLastComponentsThatNameNoFile) {
    root.mkdir(system("/System/Applications/Utilities"));
    for (const char* stored : {"/nowhere/..", "/nowhere/.", ""}) {
        EXPECT_FALSE(ItemLocation({std::nullopt, stored, std::nullopt}).resolve())
            << "\"" << stored << "\"";
    }
}

TEST_F(ItemLocationTest, APathWithANulByteNamesNoFile) {
    // The system calls would read such a path only up to the NUL, which names another file.
    auto file = home.write("Notes.txt", "x");
    root.mkdir(system("/Applications/Chess.app"));
    // The first path, cut at the NUL, would name Notes.txt. The second would miss as a path, but
    // its last component, cut the same way, would match Chess.app in a relocation folder.
    for (auto stored :
         {file.string() + std::string(1, '\0') + "more",
          (home.path() / "Gone").string() + "/Chess.app" + std::string(1, '\0') + "x"}) {
        EXPECT_FALSE(ItemLocation({std::nullopt, stored, std::nullopt}).resolve());
    }
}

// Chess.app is present in a relocation folder, yet the name alone does not start a search:
// relocation needs a stored path.
TEST_F(ItemLocationTest, NothingButADisplayNameResolvesToNothing) {
    root.mkdir(system("/Applications/Chess.app"));
    EXPECT_FALSE(ItemLocation({std::nullopt, std::nullopt, "Chess.app"}).resolve());
    EXPECT_FALSE(ItemLocation{}.resolve());
}

// The final slash is removed from the stored path and does not leave the name empty. A missing
// file still gets a path and a name, but no bookmark.
TEST_F(ItemLocationTest, ForFileURLMakesABookmarkTheNormalisedPathAndTheName) {
    auto folder = home.mkdir("My Folder");
    auto location = ItemLocation::forFileURL(Url::fileURLWithPath(folder.string() + "/"));
    EXPECT_EQ(location.path, folder.string());
    EXPECT_EQ(location.displayName, "My Folder");
    ASSERT_TRUE(location.bookmark);
    EXPECT_EQ(location.resolve()->second, Resolution::bookmark());

    auto missing = ItemLocation::forFileURL(urlOf(home.path() / "Gone.txt"));
    EXPECT_FALSE(missing.bookmark);
    EXPECT_EQ(missing.path, (home.path() / "Gone.txt").string());
    EXPECT_EQ(missing.displayName, "Gone.txt");
}

// Each variant changes one field, apart from the last, which swaps path and name so that the hash
// must depend on which field a text is in. An empty name also has to differ from an absent one.
TEST_F(ItemLocationTest, EqualityAndHashing) {
    ItemLocation a{std::vector<std::uint8_t>{1}, "/a", "a"};
    EXPECT_EQ(a, (ItemLocation{std::vector<std::uint8_t>{1}, "/a", "a"}));
    EXPECT_EQ(a.hash(), (ItemLocation{std::vector<std::uint8_t>{1}, "/a", "a"}).hash());
    for (auto& other : {ItemLocation{std::vector<std::uint8_t>{2}, "/a", "a"},
                        ItemLocation{std::nullopt, "/a", "a"},
                        ItemLocation{std::vector<std::uint8_t>{1}, std::nullopt, "a"},
                        ItemLocation{std::vector<std::uint8_t>{1}, "/a", std::nullopt},
                        ItemLocation{std::vector<std::uint8_t>{1}, "/a", ""},
                        ItemLocation{std::vector<std::uint8_t>{1}, "a", "/a"}}) {
        EXPECT_NE(a, other);
        EXPECT_NE(a.hash(), other.hash());
    }
}

// The root is the special case: however many slashes it has, one must remain, since removing them
// all would leave an empty path.
TEST(NormalizedPath, RemovesTrailingSlashesAndPercentCoding) {
    for (auto [text, path] : std::initializer_list<std::pair<const char*, const char*>>{
             {"file:///Users/me/Folder/", "/Users/me/Folder"},
             {"file:///Users/me/Folder///", "/Users/me/Folder"},
             {"file:///Users/me/file.txt", "/Users/me/file.txt"},
             {"file:///", "/"},
             {"file:////", "/"},
             {"file:///My%20Folder/", "/My Folder"},
         })
        EXPECT_EQ(model::normalizedPath(*Url::parse(text)), path) << text;
}

// For an existing application the localized name drops the extension, giving "Chess", while the
// document keeps ".txt". Gone.app does not exist and so keeps its full last component.
TEST_F(ItemLocationTest, FileDisplayNameTakesTheLocalizedNameFirst) {
    auto app = home.mkdir("Chess.app");
    auto document = home.write("Read Me.txt", "x");
    EXPECT_EQ(model::fileDisplayName(urlOf(app)), "Chess");
    EXPECT_EQ(model::fileDisplayName(urlOf(document)), "Read Me.txt");
    // Without resource values the last path component serves.
    EXPECT_EQ(model::fileDisplayName(urlOf(home.path() / "Gone.app")), "Gone.app");
}

// A bare "/" is no useful name, so without a volume name the result is empty. Otherwise the name
// is found in two steps: the mount table gives the device mounted on "/", and the link in the
// labels folder pointing to that device carries the volume name.
TEST_F(ItemLocationTest, TheRootShowsItsVolumeNameOrNothing) {
    EXPECT_EQ(model::fileDisplayName(Url::fileURLWithPath("/")), std::nullopt);

    auto device = home.write("dev/root", "");
    home.mkdir("labels");
    // The link's name contains the four characters \x20 literally, the escaped form of a space,
    // which must be decoded to give "System Disk".
    fs::create_symlink(device, home.path() / "labels" / "System\\x20Disk");
    auto table = home.write("mountinfo", "1 0 8:1 / / rw - ext4 " + device.string() + " rw\n");
    sim().get<platform::sim::SimFileResources>().setMountTable(table.string(),
                                                               (home.path() / "labels").string());
    EXPECT_EQ(model::fileDisplayName(Url::fileURLWithPath("/")), "System Disk");
}
