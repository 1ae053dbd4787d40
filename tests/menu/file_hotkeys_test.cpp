/*
 * Checks how shortcuts written into file names are collected, merged and registered.
 * `foldersToScan` picks the roots, `prescanFolders` lists them breadth first into a map from
 * folder to shortcuts, and `applyScanResults` merges that map folder by folder into `FileHotkeys`,
 * which reloads the shared `HotkeyCenter` when the flattened result differs. Reloads are observed
 * through the centre's identifier counter, so tests that expect exact counts need a centre that
 * starts fresh. The last tests run the whole path through the simulated background and main
 * queues.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "menu/file_hotkeys.h"
#include "menu/folder_listing.h"
#include "platform/files/alias_file.h"
#include "platform/sim/sim_home_directory.h"
#include "platform/sim/sim_main_queue.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using menu::FileHotkeys;
using menu::FileHotkeyScan;
using model::FileHotkeyMap;
using model::HotkeyCenter;
using model::KeyEquivalentSpec;
using model::MenuItem;
using model::MenuItemKind;
using platform::Url;

namespace {

// Sets the trigger alone; the modifiers keep their default, which is Command, so `command("E")` is
// described as "⌘E".
KeyEquivalentSpec command(std::string key) {
    KeyEquivalentSpec keySpec;
    keySpec.trigger = KeyEquivalentSpec::Trigger::character(std::move(key));
    return keySpec;
}

Url fileURL(const std::string& path) {
    return Url::fileURLWithPath(path);
}

Url folderURL(const fs::path& path) {
    return Url::fileURLWithPath(path.string(), true);
}

// The path is stored as given, without checking that it exists, so a test can also build an item
// whose file is missing.
MenuItem fileItem(const fs::path& path, bool hidden = false) {
    MenuItem item(MenuItemKind::fsObject);
    item.location = model::ItemLocation{std::nullopt, path.string(), path.filename().string()};
    item.isHidden = hidden;
    return item;
}

// The shortcut texts of a map, by path.
std::map<std::string, std::string> described(const FileHotkeyMap& map) {
    std::map<std::string, std::string> result;
    for (const auto& [url, keySpec] : map)
        result[url.path()] = keySpec.description();
    return result;
}

std::vector<std::string> paths(const std::vector<Url>& urls) {
    std::vector<std::string> result;
    for (const auto& url : urls)
        result.push_back(url.path());
    return result;
}

// Folder URLs carry a trailing slash and `path()` keeps it, so expected values need the "/" as
// well. The order is that of the scan map, not the order in which folders were listed.
std::vector<std::string> folderPaths(const FileHotkeyScan& scan) {
    std::vector<std::string> result;
    for (const auto& [folder, shortcuts] : scan)
        result.push_back(folder.path());
    return result;
}

// `functionKey(1)` is described as "⌘F1", with the default Command modifier. Tests that count
// registrations use these keys because a reload registers them anew.
KeyEquivalentSpec functionKey(int number) {
    KeyEquivalentSpec keySpec;
    keySpec.trigger = KeyEquivalentSpec::Trigger::named("f" + std::to_string(number));
    return keySpec;
}

// Every reload registers the files' function keys again, each under a new identifier: the
// identifiers used so far tell whether the centre reloaded.
std::uint32_t registrationsSoFar() {
    // The next identifier is 1 before anything is registered, so subtracting one gives 0 for an
    // untouched centre.
    return model::HotkeyCenter::shared().nextHotKeyID() - 1;
}

std::map<std::string, std::string> centreFiles() {
    return described(model::HotkeyCenter::shared().fileHotkeys);
}

} // namespace

// The order follows the decoded bytes of the path: "B" (0x42) precedes "a" (0x61), and the
// decomposed "Cafe" plus accent precedes the composed form because "e" (0x65) is below 0xC3. Byte
// 0xFF comes after "b", although its encoded form starts with "%". A trailing slash acts as a
// tie-breaker: "/x/a/" directly follows "/x/a" and stays ahead of "/x/a b", even though a space is
// a lower byte than "/".
TEST(FilePathOrder, KeepsCanonicallyEquivalentFilesApartAndNonFileURLsLast) {
    std::string composed = "/x/Caf\xC3\xA9";
    std::string decomposed = "/x/Cafe\xCC\x81";
    std::vector<Url> urls = {fileURL("/x/b"),
                             fileURL(composed),
                             fileURL("/x/a b"),
                             fileURL("/x/B"),
                             fileURL(decomposed),
                             fileURL("/x/a"),
                             Url::fileURLWithPath("/x/a", true),
                             *Url::parse("https://x/a"),
                             fileURL("/x/Cafe"),
                             fileURL("/x/\xFF")};
    std::sort(urls.begin(), urls.end(), model::FilePathOrder());
    std::vector<std::string> order;
    for (const auto& url : urls)
        order.push_back(url.string());
    EXPECT_EQ(order, (std::vector<std::string>{"file:///x/B", "file:///x/Cafe",
                                               "file:///x/Cafe%CC%81", "file:///x/Caf%C3%A9",
                                               "file:///x/a", "file:///x/a/", "file:///x/a%20b",
                                               "file:///x/b", "file:///x/%FF", "https://x/a"}));
    FileHotkeyMap map;
    // Both spellings look the same on screen but name different files on Linux. A key that
    // normalised them would leave one entry, and one file would lose its shortcut.
    map[fileURL(composed)] = command("A");
    map[fileURL(decomposed)] = command("B");
    EXPECT_EQ(map.size(), 2u);
}

// An entry contributes when it has both a file and a key and is not a separator. Of the six
// entries, "/b" lacks a key, the third lacks a file and "/s" is a separator; "/a" appears twice
// and ends with E.
TEST(FileHotkeySpecs, TakesShortcutsOfFilesInListingOrder) {
    auto entry = [](std::optional<std::string> file, std::optional<std::string> key) {
        menu::DynamicEntry e;
        if (file)
            e.fileURL = fileURL(*file);
        if (key)
            e.hotkey = command(*key);
        return e;
    };
    std::vector<menu::DynamicEntry> entries = {
        entry("/a", "A"), entry("/b", std::nullopt), entry(std::nullopt, "C"),
        entry("/d", "D"), entry("/a", "E"), // a later entry for the same file wins
    };
    auto separator = entry("/s", "S");
    separator.isSeparator = true;
    entries.push_back(separator);
    EXPECT_EQ(described(menu::fileHotkeySpecs(entries)),
              (std::map<std::string, std::string>{{"/a", "⌘E"}, {"/d", "⌘D"}}));
}

// Each test has its own `FileHotkeys`, but a reload still goes to the shared centre, which is
// where the counts and files are read.
class FileHotkeysTest : public SimTest {
protected:
    FileHotkeys hotkeys;
};

// Follows one instance through a series of results. The exact counts depend on the order of the
// steps, since each reload adds as many registrations as there are function keys in the merged
// map.
TEST_F(FileHotkeysTest, MergesFolderByFolderAndReloadsOnlyOnChange) {
    auto one = folderURL("/one");
    auto two = folderURL("/two");
    // Nothing stored, only empty results: no reload.
    hotkeys.applyScanResults({{one, {}}, {two, {}}});
    EXPECT_EQ(registrationsSoFar(), 0u);

    hotkeys.applyScanResults({{one, {{fileURL("/one/a"), functionKey(1)}}}});
    EXPECT_EQ(registrationsSoFar(), 1u);
    EXPECT_EQ(centreFiles(), (std::map<std::string, std::string>{{"/one/a", "⌘F1"}}));

    // The same shortcuts again: no reload.
    hotkeys.applyScanResults({{one, {{fileURL("/one/a"), functionKey(1)}}}});
    EXPECT_EQ(registrationsSoFar(), 1u);

    // Another folder; the first is left as it is because it is absent from this result.
    hotkeys.applyScanResults({{two, {{fileURL("/two/b"), functionKey(2)}}}});
    // One reload registers F1 and F2 together, so the count goes from 1 to 3 and not to 2.
    EXPECT_EQ(registrationsSoFar(), 3u);
    EXPECT_EQ(centreFiles(),
              (std::map<std::string, std::string>{{"/one/a", "⌘F1"}, {"/two/b", "⌘F2"}}));

    // A changed shortcut in a folder.
    hotkeys.applyScanResults({{one, {{fileURL("/one/a"), functionKey(9)}}}});
    // Two files are still stored, so this reload adds two again: 3 becomes 5.
    EXPECT_EQ(registrationsSoFar(), 5u);
    EXPECT_EQ(centreFiles().at("/one/a"), "⌘F9");

    // The markers were taken out of every name in the folder: it goes.
    hotkeys.applyScanResults({{one, {}}});
    // Only "/two/b" is left to register, so 5 becomes 6.
    EXPECT_EQ(registrationsSoFar(), 6u);
    EXPECT_EQ(centreFiles(), (std::map<std::string, std::string>{{"/two/b", "⌘F2"}}));
    // An empty result removes the folder's entry instead of storing an empty one.
    EXPECT_EQ(hotkeys.byFolder().size(), 1u);
}

// The decision to reload rests on the flattened map, not on the stored folders: the second folder
// is recorded, so there are two, yet the file and its key are unchanged and the count stays at 1.
TEST_F(FileHotkeysTest, NoReloadWhenTheMergedMapStaysTheSame) {
    auto file = fileURL("/shared/file");
    hotkeys.applyScanResults({{folderURL("/a"), {{file, functionKey(3)}}}});
    ASSERT_EQ(registrationsSoFar(), 1u);
    // A second folder (reached another way) reports the same file and shortcut.
    hotkeys.applyScanResults({{folderURL("/b"), {{file, functionKey(3)}}}});
    EXPECT_EQ(registrationsSoFar(), 1u);
    EXPECT_EQ(hotkeys.byFolder().size(), 2u);
}

TEST_F(FileHotkeysTest, AFileKeepsTheShortcutOfTheFolderWithTheLowerPath) {
    // Two aliases to one file in two folders: the outcome does not depend on the order of
    // arrival.
    auto target = fileURL("/target/file");
    // Both arrival orders must give L, because "/a-folder" sorts before "/z-folder". A new
    // instance in each pass keeps the first pass from deciding the second.
    for (bool lowerFirst : {true, false}) {
        FileHotkeys fresh;
        FileHotkeyScan low = {{folderURL("/a-folder"), {{target, command("L")}}}};
        FileHotkeyScan high = {{folderURL("/z-folder"), {{target, command("H")}}}};
        fresh.applyScanResults(lowerFirst ? low : high);
        fresh.applyScanResults(lowerFirst ? high : low);
        EXPECT_EQ(described(fresh.flattenFileHotkeys()),
                  (std::map<std::string, std::string>{{"/target/file", "⌘L"}}));
    }
}

// `dropMissingFiles` checks the stored files against the disk and reloads the centre when
// something has gone. The steps take away nothing, then one file, then a whole folder.
TEST_F(FileHotkeysTest, FilesThatAreGoneLoseTheirShortcutsAndTheirKeys) {
    TempDir dir;
    auto home = dir.mkdir("home");
    auto stick = dir.mkdir("stick");
    auto kept = fileURL(dir.write("home/Kept", "").string());
    // A link whose target is gone is still a file of its folder.
    fs::create_symlink(dir.path() / "nowhere", home / "Link");
    auto link = fileURL((home / "Link").string());
    auto report = fileURL(dir.write("stick/Report", "").string());
    auto plan = fileURL(dir.write("stick/Plan", "").string());
    hotkeys.applyScanResults(
        {{folderURL(home), {{kept, functionKey(5)}, {link, functionKey(7)}}},
         {folderURL(stick), {{report, functionKey(6)}, {plan, functionKey(8)}}}});
    // Reads the names from the centre and not from `hotkeys`, so it also proves that the reload
    // took place. They come out sorted by full path, with "home" before "stick".
    auto names = [] {
        std::vector<std::string> files;
        for (auto& [file, key] : centreFiles())
            files.push_back(fs::path(file).filename().string());
        return files;
    };
    ASSERT_EQ(names(), (std::vector<std::string>{"Kept", "Link", "Plan", "Report"}));

    // Nothing is gone: no reload.
    auto registrations = registrationsSoFar();
    hotkeys.dropMissingFiles();
    EXPECT_EQ(registrationsSoFar(), registrations);

    fs::remove(plan.path());
    hotkeys.dropMissingFiles();
    EXPECT_GT(registrationsSoFar(), registrations);
    EXPECT_EQ(names(), (std::vector<std::string>{"Kept", "Link", "Report"}));

    // The volume goes with its folder.
    fs::remove_all(stick);
    hotkeys.dropMissingFiles();
    EXPECT_EQ(names(), (std::vector<std::string>{"Kept", "Link"}));
    // The entry for "stick" is gone altogether; it does not stay behind with an empty list.
    EXPECT_EQ(folderPaths(hotkeys.byFolder()), std::vector<std::string>{home.string() + "/"});
}

// Repeated calls return the same object, and it holds nothing when a test begins. The queue tests
// further down rely on that emptiness.
TEST_F(FileHotkeysTest, SharedInstanceBelongsToTheSystem) {
    EXPECT_EQ(&FileHotkeys::shared(), &FileHotkeys::shared());
    EXPECT_TRUE(FileHotkeys::shared().byFolder().empty());
}

// `home` stands in for the user's home folder and `dir` lies outside it, so a test decides by
// location whether a file belongs to the items folder.
class PrescanTest : public SimTest {
protected:
    // Runs after all members are constructed, so `home` is usable here although it is declared
    // further down.
    PrescanTest() { sim().get<platform::sim::SimHomeDirectory>().setPath(home.path().string()); }
    // Computes the path and creates nothing; tests that need the folder make it themselves.
    fs::path items() const { return home.path() / "Library/Pomodeck Revela Items"; }
    TempDir home;
    TempDir dir;
};

// The items folder comes first, even though it does not exist here. Then come A, B and C.txt:
// children are walked in a hidden submenu and in a row of another kind, and a plain file is
// accepted as a root. The hidden item, the missing path and the item without a location drop out.
// The link resolves to A, so it and the repeated A add nothing.
TEST_F(PrescanTest, RootsAreTheItemsFolderAndTheVisibleFileItems) {
    auto a = dir.mkdir("A");
    auto b = dir.mkdir("B");
    auto c = dir.write("C.txt", "");
    auto hidden = dir.mkdir("Hidden");
    fs::create_symlink(a, dir.path() / "Link to A");

    MenuItem submenu(MenuItemKind::submenu);
    submenu.isHidden = true; // its children are walked all the same
    submenu.children = {fileItem(b), fileItem(hidden, true)};
    MenuItem unresolvable = fileItem(dir.path() / "missing");
    MenuItem placeholder(MenuItemKind::fsObject); // no location
    MenuItem other(MenuItemKind::recentItems);
    other.children = {fileItem(c)};

    auto roots = menu::foldersToScan({fileItem(a), submenu, unresolvable, placeholder,
                                      fileItem(dir.path() / "Link to A"), other, fileItem(a)});
    EXPECT_EQ(paths(roots), (std::vector<std::string>{items().string() + "/", a.string(),
                                                      b.string(), c.string()}));
}

// With a depth of zero or less not even the root is listed. The map is empty, which differs from a
// root with an empty result: applied, it leaves stored shortcuts alone.
TEST_F(PrescanTest, NothingAtDepthZero) {
    dir.write("x-*[cmd+x]*", "");
    EXPECT_TRUE(
        menu::prescanFolders({folderURL(dir.path())}, 0, false, menu::itemsFolderURL()).empty());
    EXPECT_TRUE(
        menu::prescanFolders({folderURL(dir.path())}, -1, false, menu::itemsFolderURL()).empty());
}

// The depth counts listed levels with the root as the first. Depth 1 lists the root alone; depth 3
// lists the root, "1" and "1/2", so the shortcut inside "1/2/3" is not found.
TEST_F(PrescanTest, ListsBreadthFirstDownToTheDepth) {
    dir.write("top-*[cmd+t]*", "");
    dir.write("1/one-*[cmd+o]*", "");
    dir.write("1/2/two-*[cmd+w]*", "");
    dir.write("1/2/3/three-*[cmd+h]*", "");
    auto root = folderURL(dir.path());
    auto shallow = menu::prescanFolders({root}, 1, false, menu::itemsFolderURL());
    EXPECT_EQ(folderPaths(shallow), (std::vector<std::string>{dir.path().string() + "/"}));

    auto deeper = menu::prescanFolders({root}, 3, false, menu::itemsFolderURL());
    EXPECT_EQ(deeper.size(), 3u);
    FileHotkeys merged;
    merged.applyScanResults(deeper);
    auto found = described(merged.flattenFileHotkeys());
    EXPECT_TRUE(found.contains((dir.path() / "1/2/two-*[cmd+w]*").string()));
    EXPECT_FALSE(found.contains((dir.path() / "1/2/3/three-*[cmd+h]*").string()));
}

// The depth of 50 is far more than the two real folders need, so it is the check for folders
// already visited, and not the depth, that has to end the walk.
TEST_F(PrescanTest, FollowsLinksAndAliasesButNeverLoops) {
    auto inner = dir.mkdir("Outer/Inner");
    dir.write("Outer/Inner/file-*[cmd+f]*", "");
    fs::create_symlink(dir.path() / "Outer", inner / "Back to Outer");
    ASSERT_TRUE(platform::writeAliasFile((inner / "Alias to Parent").string(),
                                         {(dir.path() / "Outer").string(), std::nullopt}));
    auto result =
        menu::prescanFolders({folderURL(dir.path() / "Outer")}, 50, false, menu::itemsFolderURL());
    // Outer and Inner, each once, under the URL by which they were reached first.
    EXPECT_EQ(folderPaths(result), (std::vector<std::string>{(dir.path() / "Outer").string() + "/",
                                                             inner.string() + "/"}));
    EXPECT_EQ(result.at(folderURL(inner)).size(), 1u);
}

// The last argument of `prescanFolders` names the tree in which unmarked alias files are followed.
// Depth 3 is just enough: the items folder is level one, "Projects" and "Group" are level two, and
// "Archive", reached through "Group", is level three.
TEST_F(PrescanTest, FollowsOldAliasFilesWhereTheProgramWroteThem) {
    auto write = [](const fs::path& alias, const fs::path& target) {
        ASSERT_TRUE(platform::writeAliasFile(alias.string(), {target.string(), std::nullopt}));
    };
    auto projects = dir.mkdir("Projects");
    auto plan = dir.write("Projects/plan-*[cmd+p]*", "");
    auto archive = dir.mkdir("Archive");
    auto old = dir.write("Archive/old-*[cmd+o]*", "");
    auto other = dir.mkdir("Other");
    dir.write("Other/memo-*[cmd+m]*", "");
    auto report = dir.write("Report.txt", "");
    auto elsewhere = dir.mkdir("Elsewhere");
    fs::create_directories(items() / "Group");
    write(items() / "Projects", projects);
    write(items() / "Group/Archive", archive);
    // Elsewhere an alias file is looked into only when its name carries a shortcut.
    write(elsewhere / "Other", other);
    // The shortcut comes from the alias's name but is stored under the target, so the expected map
    // has "Report.txt" with ⌘R.
    write(elsewhere / "Report-*[cmd+r]*", report);

    auto result = menu::prescanFolders({menu::itemsFolderURL(), folderURL(elsewhere)}, 3, false,
                                       menu::itemsFolderURL());
    FileHotkeys merged;
    merged.applyScanResults(result);
    EXPECT_EQ(described(merged.flattenFileHotkeys()),
              (std::map<std::string, std::string>{
                  {plan.string(), "⌘P"}, {old.string(), "⌘O"}, {report.string(), "⌘R"}}));
    EXPECT_FALSE(result.contains(folderURL(other)));
}

// The package counts as a file with its own shortcut, stored under a path that ends in "/" because
// it is a directory. Depth 5 would reach "Contents", so the single result shows that the package
// itself stopped the walk.
TEST_F(PrescanTest, PackagesAreNotEntered) {
    dir.write("Tool-*[ctrl+t]*.app/Contents/inside-*[cmd+i]*", "");
    auto result = menu::prescanFolders({folderURL(dir.path())}, 5, false, menu::itemsFolderURL());
    ASSERT_EQ(result.size(), 1u);
    auto shortcuts = described(result.begin()->second);
    EXPECT_EQ(shortcuts, (std::map<std::string, std::string>{
                             {(dir.path() / "Tool-*[ctrl+t]*.app").string() + "/", "⌃T"}}));
}

// A root that cannot be listed still gets an entry. That matters when the result is applied: an
// empty entry clears the folder's stored shortcuts, while an absent folder keeps them.
TEST_F(PrescanTest, RootsThatAreNotFoldersGiveEmptyResults) {
    auto file = dir.write("plain.txt", "");
    auto result = menu::prescanFolders(
        {Url::fileURLWithPath(file.string()), folderURL(dir.path() / "missing")}, 2, false,
        menu::itemsFolderURL());
    EXPECT_EQ(result.size(), 2u);
    for (const auto& [folder, shortcuts] : result)
        EXPECT_TRUE(shortcuts.empty()) << folder.string();
}

// The limit includes the root, which leaves 1999 places for subfolders. Digits sort by value, so
// these are f0 to f1998, and f1999 to f2009 are left out.
TEST_F(PrescanTest, ListsAtMost2000Folders) {
    for (int i = 0; i < 2010; ++i)
        dir.mkdir("f" + std::to_string(i));
    dir.write("f2009/deep-*[cmd+d]*", "");
    auto result = menu::prescanFolders({folderURL(dir.path())}, 2, false, menu::itemsFolderURL());
    EXPECT_EQ(result.size(), 2000u);
    // The root and the first 1999 subfolders in listing order; f2009 sorts last.
    EXPECT_FALSE(result.contains(folderURL(dir.path() / "f2009")));
    EXPECT_TRUE(result.contains(folderURL(dir.path() / "f1998")));
}

// One result is the root alone; the second appears when hidden files are asked for and ".secret"
// is entered.
TEST_F(PrescanTest, HiddenFoldersOnlyWhenAsked) {
    dir.write(".secret/key-*[cmd+k]*", "");
    EXPECT_EQ(
        menu::prescanFolders({folderURL(dir.path())}, 2, false, menu::itemsFolderURL()).size(), 1u);
    EXPECT_EQ(menu::prescanFolders({folderURL(dir.path())}, 2, true, menu::itemsFolderURL()).size(),
              2u);
}

TEST_F(PrescanTest, StartsInTheBackgroundAndAppliesOnTheMainQueue) {
    fs::create_directories(items());
    auto file = items() / "Notes-*[ctrl+shift+f5]*";
    std::ofstream(file.string()).put('\n');

    // Depth 0 scans nothing, so the shared instance stays empty even after the queues have run and
    // although the items folder holds a marked file.
    menu::startFileHotkeyPrescan({}, {0, false});
    sim().runUntilIdle();
    EXPECT_TRUE(FileHotkeys::shared().byFolder().empty());

    menu::startFileHotkeyPrescan({}, {1, false});
    EXPECT_TRUE(FileHotkeys::shared().byFolder().empty()); // nothing runs until the queues do
    sim().runUntilIdle();
    EXPECT_EQ(centreFiles(), (std::map<std::string, std::string>{{file.string(), "⌃⇧F5"}}));
    // One function key registered once: the finished scan caused a single reload.
    EXPECT_EQ(registrationsSoFar(), 1u);
}

// Both scans are queued before either runs. The test then picks the order in which they finish,
// which real threads would leave to chance.
TEST_F(PrescanTest, AnOlderScanThatEndsLastDoesNotUndoANewerOne) {
    fs::create_directories(items());
    auto other = items() / "Other-*[f7]*";
    std::ofstream(other.string()).put('\n');
    auto removed = dir.mkdir("Removed");
    dir.write("Removed/Report-*[f6]*", "");
    // The folder leaves the menu between the two scans; the older one still lists it.
    menu::startFileHotkeyPrescan({fileItem(removed)}, {1, false});
    menu::startFileHotkeyPrescan({}, {1, false});

    // `runNewest` takes the scan queued last, so the newer one finishes first, and `runPending`
    // then delivers its result on the main queue.
    auto& background = sim().backgroundQueue();
    ASSERT_TRUE(background.runNewest());
    sim().queue().runPending();
    auto newer = std::map<std::string, std::string>{{other.string(), "F7"}};
    EXPECT_EQ(centreFiles(), newer);
    // Now the older scan finishes. Applied, it would bring back the F6 shortcut of "Removed", so
    // its result has to be dropped.
    ASSERT_TRUE(background.runNewest());
    sim().queue().runPending();
    EXPECT_EQ(centreFiles(), newer);
}
