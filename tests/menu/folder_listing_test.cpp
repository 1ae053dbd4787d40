/*
 * Checks how a folder on disk becomes menu rows. `folderEntries` lists a folder, reads ordering
 * prefixes, separators and shortcuts from the names, resolves links and aliases and sorts the
 * result; its two flags ask for hidden files and for folders first. `fileEntry` builds the same
 * kind of row for a single URL. `subfoldersAndFileShortcuts` is the shorter listing for the
 * prescan, and the last test holds it to a filtered full listing. Tests use real temporary
 * folders, with a simulated system where the home folder or desktop entry names matter.
 */
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

#include "menu/folder_listing.h"
#include "platform/files/alias_file.h"
#include "platform/files/bookmark.h"
#include "platform/files/file_system_path.h"
#include "platform/files/item_link.h"
#include "platform/sim/sim_desktop_entries.h"
#include "platform/sim/sim_home_directory.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

namespace fs = std::filesystem;
using menu::DynamicEntry;
using platform::Url;

namespace {

// A separator's own title is empty, so "-" makes it visible in the expected lists.
std::vector<std::string> titles(const std::vector<DynamicEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries)
        result.push_back(entry.isSeparator ? "-" : entry.title);
    return result;
}

// The reference points into the given vector, so the vector has to outlive it. A missing title
// throws, which fails the test with the title in the message.
const DynamicEntry& named(const std::vector<DynamicEntry>& entries, const std::string& title) {
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const DynamicEntry& entry) { return entry.title == title; });
    if (found == entries.end())
        throw std::runtime_error("no entry " + title);
    return *found;
}

Url folderURL(const fs::path& path) {
    return Url::fileURLWithPath(path.string(), true);
}

// Writes an alias file that stores the target's path. The target need not exist, which lets a test
// make a broken alias.
void makeAlias(const fs::path& alias, const fs::path& target) {
    ASSERT_TRUE(platform::writeAliasFile(alias.string(), {target.string(), std::nullopt}));
}

} // namespace

// The same five names are listed with both settings. Folders first moves B and C ahead of "a";
// without it the case-insensitive order is a, B, C, d. "Tool.app" loses its extension in the title
// and keeps its place among the files in both.
TEST(FolderListing, FoldersFirstOrPlainNameOrder) {
    TempDir dir;
    dir.mkdir("B");
    dir.mkdir("C");
    dir.write("a", "");
    dir.mkdir("Tool.app"); // a package sorts among the files
    dir.write("d", "");
    auto folder = folderURL(dir.path());
    EXPECT_EQ(titles(menu::folderEntries(folder, false, true)),
              (std::vector<std::string>{"B", "C", "a", "d", "Tool"}));
    EXPECT_EQ(titles(menu::folderEntries(folder, false, false)),
              (std::vector<std::string>{"a", "B", "C", "d", "Tool"}));
}

// A single prefixed name is enough to order the whole folder by name: "A File" comes before "B
// Folder" although folders first was asked for. The prefix is cut from the title but stays in
// `sortName`, where it does the sorting.
TEST(FolderListing, AnOrderingPrefixTurnsFoldersFirstOff) {
    TempDir dir;
    dir.mkdir("B Folder");
    dir.write("02)Second", "");
    dir.write("01)First", "");
    dir.write("A File", "");
    auto entries = menu::folderEntries(folderURL(dir.path()), false, true);
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"First", "Second", "A File", "B Folder"}));
    EXPECT_EQ(entries[0].sortName, "01)First");
}

TEST(FolderListing, DigitRunsByValueAndCaseIgnored) {
    TempDir dir;
    for (auto name : {"Track 10", "Track 2", "track 1", "TRACK 1"})
        dir.write(name, "");
    auto listed = titles(menu::folderEntries(folderURL(dir.path()), false, true));
    // The checks below index up to 3, so a wrong size has to stop the test here.
    ASSERT_EQ(listed.size(), 4u);
    // The two names that differ only in case compare the same and stay side by side.
    std::vector<std::string> firstTwo(listed.begin(), listed.begin() + 2);
    // Neither spelling has precedence, and the order in which the file system returns them is not
    // fixed, so the pair is sorted before it is compared.
    std::sort(firstTwo.begin(), firstTwo.end());
    EXPECT_EQ(firstTwo, (std::vector<std::string>{"TRACK 1", "track 1"}));
    EXPECT_EQ(listed[2], "Track 2");
    EXPECT_EQ(listed[3], "Track 10");
}

// `entryOrdering` is the comparison used for sorting. For "b" and "B" it answers false both ways,
// which is what lets a stable sort keep their incoming order.
TEST(FolderListing, EntryOrderingKeepsTiesForTheStableSort) {
    auto entry = [](std::string name, bool folder) {
        DynamicEntry e;
        e.title = e.sortName = std::move(name);
        e.isDirectory = folder;
        return e;
    };
    std::vector<DynamicEntry> entries = {entry("b", false), entry("B", false), entry("z", true),
                                         entry("a", false), entry("pkg", true)};
    // A package is a directory too, but it must not move up with the folders: "z" leads the result
    // and "pkg" stays behind the files.
    entries.back().isPackage = true;
    auto sorted = entries;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](auto& a, auto& b) { return menu::entryOrdering(a, b, true); });
    EXPECT_EQ(titles(sorted), (std::vector<std::string>{"z", "a", "b", "B", "pkg"}));
    EXPECT_FALSE(menu::entryOrdering(entries[0], entries[1], false));
    EXPECT_FALSE(menu::entryOrdering(entries[1], entries[0], false));
}

TEST(FolderListing, HiddenFilesOnlyWhenAsked) {
    TempDir dir;
    dir.write(".dot-*[cmd+d]*", "");
    dir.write("Secret", "");
    // Names listed in a folder's ".hidden" file count as hidden, so "Secret" disappears without a
    // leading dot.
    dir.write(".hidden", "Secret\n");
    dir.write("Shown", "");
    auto folder = folderURL(dir.path());
    EXPECT_EQ(titles(menu::folderEntries(folder, false, true)),
              (std::vector<std::string>{"Shown"}));
    auto all = menu::folderEntries(folder, true, true);
    // The four are ".dot", "Secret", ".hidden" itself and "Shown".
    EXPECT_EQ(all.size(), 4u);
    EXPECT_EQ(named(all, ".dot").hotkey->description(), "⌘D"); // parsed like any other
    EXPECT_NO_THROW(named(all, "Secret"));
}

// A name ending in "-***" becomes a separator, and a marker of the form "-*[…]*" becomes a
// shortcut. The marker is cut out of the middle of the name, so "Mail-*[cmd+opt+M]*.txt" is shown
// as "Mail.txt".
TEST(FolderListing, SeparatorsAndShortcutsFromNames) {
    TempDir dir;
    dir.write("Line-***", "");
    dir.write("Mail-*[cmd+opt+M]*.txt", "");
    dir.mkdir("Mail-*[cmd+opt+A]*.app");
    auto entries = menu::folderEntries(folderURL(dir.path()), false, false);
    ASSERT_EQ(entries.size(), 3u);
    auto separator =
        std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.isSeparator; });
    ASSERT_NE(separator, entries.end());
    EXPECT_EQ(separator->title, "");
    EXPECT_EQ(named(entries, "Mail.txt").hotkey->description(), "⌥⌘M");
    // The application is shown without its extension, as the file manager shows it.
    auto& app = named(entries, "Mail");
    EXPECT_EQ(app.hotkey->description(), "⌥⌘A");
    EXPECT_TRUE(app.isPackage);
}

// A link takes its kind from its target but keeps its own identity: `id`, `url` and `fileURL` all
// name the link. A link to nowhere is still listed, as a plain file.
TEST(FolderListing, SymbolicLinksKeepTheirOwnURL) {
    TempDir dir;
    auto target = dir.mkdir("Target");
    auto listed = dir.mkdir("Listed");
    fs::create_symlink(target, listed / "Link");
    fs::create_symlink(dir.path() / "nowhere", listed / "Dangling");
    auto entries = menu::folderEntries(folderURL(listed), false, true);
    auto& link = named(entries, "Link");
    EXPECT_TRUE(link.isDirectory);
    EXPECT_EQ(link.id, (listed / "Link").string());
    EXPECT_EQ(platform::fileSystemPath(*link.url), (listed / "Link").string());
    EXPECT_EQ(link.fileURL, link.url);
    auto& dangling = named(entries, "Dangling");
    EXPECT_FALSE(dangling.isDirectory);
    EXPECT_EQ(platform::fileSystemPath(*dangling.url), (listed / "Dangling").string());
    // By name "Dangling" would come first; "Link" leads because its target is a folder.
    EXPECT_EQ(titles(entries), (std::vector<std::string>{"Link", "Dangling"}));
}

// An alias file is handled the other way round from a symbolic link: `url` and `fileURL` become
// the target, while `id`, the title and the shortcut still come from the alias file. If the target
// is gone, the row stands for the alias file itself.
TEST(FolderListing, AliasFilesStandForTheirTarget) {
    TempDir dir;
    auto target = dir.mkdir("Projects");
    auto listed = dir.mkdir("Listed");
    makeAlias(listed / "Projects Alias-*[ctrl+p]*", target);
    makeAlias(listed / "Broken Alias", dir.path() / "gone");
    // A link to an alias file is a link, not an alias.
    fs::create_symlink(listed / "Projects Alias-*[ctrl+p]*", listed / "Link to Alias");

    auto entries = menu::folderEntries(folderURL(listed), false, true);
    auto& alias = named(entries, "Projects Alias");
    EXPECT_TRUE(alias.isDirectory);
    EXPECT_EQ(alias.id, (listed / "Projects Alias-*[ctrl+p]*").string());
    EXPECT_EQ(alias.url, folderURL(target));
    EXPECT_EQ(alias.fileURL, folderURL(target));
    EXPECT_EQ(alias.hotkey->description(), "⌃P");

    auto& broken = named(entries, "Broken Alias");
    EXPECT_FALSE(broken.isDirectory);
    EXPECT_EQ(platform::fileSystemPath(*broken.url), (listed / "Broken Alias").string());
    EXPECT_EQ(broken.fileURL, broken.url);

    auto& link = named(entries, "Link to Alias");
    EXPECT_FALSE(link.isDirectory);
    EXPECT_EQ(platform::fileSystemPath(*link.url), (listed / "Link to Alias").string());

    // Folders first: the alias to a folder counts as a folder.
    EXPECT_EQ(entries.front().title, "Projects Alias");
}

// An item link stores a bookmark next to the path, so it can find its target after a rename, when
// the stored path leads nowhere.
TEST(FolderListing, ItemLinksStandForTheirItemWhereverItMoved) {
    TempDir dir;
    auto target = dir.mkdir("Work/Projects");
    auto listed = dir.mkdir("Listed");
    auto bookmark = platform::makeBookmarkData(folderURL(target));
    ASSERT_TRUE(bookmark);
    ASSERT_TRUE(platform::writeItemLink((listed / "Projects-*[ctrl+p]*").string(), target.string(),
                                        *bookmark));
    // Has to come after the link is written, so that the link still holds the old path and only
    // the bookmark can lead to the new one.
    auto moved = dir.path() / "Work/Projects 2024";
    fs::rename(target, moved);
    // The bookmark depends on extended attributes, which some file systems do not keep. Reading it
    // back tells whether the second half of the test can hold here.
    bool keepsData =
        platform::itemLinkBookmark((listed / "Projects-*[ctrl+p]*").string()) != std::nullopt;

    auto entries = menu::folderEntries(folderURL(listed), false, true);
    ASSERT_EQ(entries.size(), 1u);
    auto& item = entries[0];
    EXPECT_EQ(item.title, "Projects");
    EXPECT_EQ(item.id, (listed / "Projects-*[ctrl+p]*").string());
    EXPECT_EQ(item.hotkey->description(), "⌃P");
    // The title, `id` and shortcut checked so far come from the file's name and hold without the
    // bookmark; what follows needs it.
    if (!keepsData)
        GTEST_SKIP() << dir.path() << " keeps no user extended attributes";
    EXPECT_TRUE(item.isDirectory);
    EXPECT_EQ(item.url, folderURL(moved));
    EXPECT_EQ(item.fileURL, folderURL(moved));
    EXPECT_EQ(menu::fileEntry(Url::fileURLWithPath(item.id)).url, folderURL(moved));
}

// Covers an alias, a folder and a web address. The `id` of a folder drops the trailing slash that
// its `url` keeps, and a web address has no `fileURL`.
TEST(FolderListing, FileEntryOfOneURL) {
    TempDir dir;
    auto target = dir.mkdir("Target");
    makeAlias(dir.path() / "Alias", target);
    auto alias = menu::fileEntry(Url::fileURLWithPath((dir.path() / "Alias").string()));
    EXPECT_EQ(alias.id, (dir.path() / "Alias").string());
    EXPECT_EQ(alias.title, "Alias");
    EXPECT_EQ(alias.sortName, "Alias");
    EXPECT_TRUE(alias.isDirectory);
    EXPECT_EQ(alias.url, folderURL(target));

    auto folder = menu::fileEntry(folderURL(target));
    EXPECT_EQ(folder.id, target.string()); // no trailing "/"
    EXPECT_TRUE(folder.isDirectory);
    EXPECT_EQ(folder.url, folderURL(target));

    auto web = menu::fileEntry(*Url::parse("https://example.com/page"));
    EXPECT_FALSE(web.fileURL);
    EXPECT_EQ(web.url, Url::parse("https://example.com/page"));
    EXPECT_FALSE(web.isDirectory);
}

// The byte 0xE9 on its own is not valid UTF-8. The texts for display and sorting get the
// replacement character U+FFFD (EF BF BD) in its place, while `id` and `url` keep the raw byte;
// with the replaced name they would no longer lead to the file.
TEST(FolderListing, NamesThatAreNotUtf8AreKept) {
    TempDir dir;
    std::string name = "Caf\xE9-*[cmd+k]*";
    dir.write(name, "");
    auto entries = menu::folderEntries(folderURL(dir.path()), false, true);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].id, (dir.path() / name).string());
    EXPECT_EQ(platform::fileSystemPath(*entries[0].url), (dir.path() / name).string());
    EXPECT_EQ(entries[0].title, "Caf\xEF\xBF\xBD");
    EXPECT_EQ(entries[0].sortName, "Caf\xEF\xBF\xBD-*[cmd+k]*");
    EXPECT_EQ(entries[0].hotkey->description(), "⌘K");
}

// A missing folder, a plain file and a folder without read permission all give an empty list and
// no exception.
TEST(FolderListing, FoldersThatCannotBeListedGiveNothing) {
    TempDir dir;
    dir.write("file", "");
    EXPECT_TRUE(menu::folderEntries(folderURL(dir.path() / "missing"), true, true).empty());
    EXPECT_TRUE(
        menu::folderEntries(Url::fileURLWithPath((dir.path() / "file").string()), true, true)
            .empty());
    auto locked = dir.mkdir("locked");
    dir.write("locked/inside", "");
    // Comes after the file inside is written, since nothing could be created in the folder once
    // its permissions are gone.
    fs::permissions(locked, fs::perms::none);
    // Root may read a folder whatever its permission bits say, so the check runs through this
    // helper; otherwise the listing would succeed in a test run as root.
    runWithoutFilePermissionOverride(
        [&] { EXPECT_TRUE(menu::folderEntries(folderURL(locked), true, true).empty()); });
}

class DesktopEntryRows : public SimTest {
protected:
    // The simulated names are looked up by full path, so `file` has to be the exact path of the
    // entry, markers included.
    void name(const fs::path& file, const std::string& shown) {
        sim().get<platform::sim::SimDesktopEntries>().shownNames[file.string()] = shown;
    }
    TempDir dir;
};

// Combines two sources for a row: the text comes from the desktop entry's shown name, while prefix
// and shortcut come from the file name. An entry without a shown name, such as "Unnamed.desktop",
// keeps its file name.
TEST_F(DesktopEntryRows, AreTitledWithTheEntrysNameAndTheFileNameStillSteers) {
    auto entries = dir.mkdir("applications");
    auto mousepad = dir.write("applications/org.xfce.mousepad.desktop", "");
    auto editor = dir.write("applications/org.gnome.TextEditor.desktop", "");
    name(mousepad, "Mousepad");
    name(editor, "Text Editor");
    auto listed = dir.mkdir("Listed");
    // The shown name was set for the target's path, not for the link's. The row is still titled
    // "Mousepad", so the lookup follows the link, while `id` remains the link's path.
    fs::create_symlink(mousepad, listed / "org.xfce.mousepad.desktop");
    auto own = dir.write("Listed/01)Editor-*[super+e]*.desktop", "");
    name(own, "Gedit");
    dir.write("Listed/Zebra.txt", "");
    dir.write("Listed/Unnamed.desktop", "");
    auto bookmark = platform::makeBookmarkData(Url::fileURLWithPath(editor.string()));
    ASSERT_TRUE(bookmark);
    // An entry of the items folder, named as adding it names it.
    ASSERT_TRUE(platform::writeItemLink((listed / "org.gnome.TextEditor.desktop").string(),
                                        editor.string(), *bookmark));

    auto rows = menu::folderEntries(folderURL(listed), false, true);
    // The prefix orders the whole folder by sort name.
    EXPECT_EQ(titles(rows), (std::vector<std::string>{"Gedit", "Mousepad", "Text Editor",
                                                      "Unnamed.desktop", "Zebra.txt"}));
    auto& gedit = named(rows, "Gedit");
    // The prefix of the file name is put before the shown name, and the shortcut marker is left
    // out. This value sorts the row ahead of "Mousepad".
    EXPECT_EQ(gedit.sortName, "01)Gedit");
    EXPECT_EQ(gedit.hotkey->displayText(), "Super+E");
    EXPECT_EQ(named(rows, "Mousepad").id, (listed / "org.xfce.mousepad.desktop").string());

    // A recently used application's row.
    auto recent = menu::fileEntry(Url::fileURLWithPath(editor.string()));
    EXPECT_EQ(recent.title, "Text Editor");
    EXPECT_EQ(recent.sortName, "Text Editor");
    EXPECT_EQ(recent.id, editor.string());
}

class ItemsFolder : public SimTest {};

// Asking for the URL and listing the folder must leave the home folder untouched, so the check for
// "Library" comes after the URL was asked for.
TEST_F(ItemsFolder, IsInTheHomeFolderAndNeverMade) {
    TempDir home;
    sim().get<platform::sim::SimHomeDirectory>().setPath(home.path().string());
    auto url = menu::itemsFolderURL();
    EXPECT_EQ(url, folderURL(home.path() / "Library/Pomodeck Revela Items"));
    EXPECT_FALSE(fs::exists(home.path() / "Library"));
    EXPECT_TRUE(menu::folderEntries(url, false, true).empty());
}

// The full listing, filtered, defines what the short one must return, so a change to either one
// shows up here. The four passes combine a folder with or without an ordering prefix with a folder
// inside or outside the items.
TEST(FolderListing, ThePrescanListingIsTheFoldersAndShortcutsOfTheWholeOne) {
    for (bool withPrefix : {false, true}) {
        for (bool holdsItems : {true, false}) {
            TempDir dir;
            for (auto name : {"b-*[cmd+b]*", "A", "c", "Z-*[f3]*", "Line-***", "x-*[e]*"})
                dir.write(name, "");
            for (auto name : {"Sub 10", "sub 2", "Kit-*[cmd+k]*.app", "Folder-*[opt+f]*"})
                dir.mkdir(name);
            fs::create_symlink(dir.path() / "Sub 10", dir.path() / "Link");
            makeAlias(dir.path() / "Alias", dir.path() / "sub 2");
            makeAlias(dir.path() / "Marked Alias-*[cmd+m]*", dir.path() / "Sub 10");
            if (withPrefix)
                dir.write("01)First", "");
            auto folder = folderURL(dir.path());
            // Folders first is asked for here. In the passes with "01)First" the prefix overrides
            // it, so the short listing has to notice the prefix even though that file itself is
            // not among its results.
            auto whole = menu::folderEntries(folder, false, true);
            auto unmarkedAlias = (dir.path() / "Alias").string();
            std::vector<DynamicEntry> expected;
            std::copy_if(whole.begin(), whole.end(), std::back_inserter(expected),
                         [&](auto& entry) {
                             // Outside the items, an old alias file without a shortcut is not
                             // looked into: it is a plain file.
                             if (!holdsItems && entry.id == unmarkedAlias)
                                 return false;
                             return entry.isFolder() || (entry.hotkey && !entry.isSeparator);
                         });
            auto listed = menu::subfoldersAndFileShortcuts(folder, false, holdsItems);
            // Comparing titles first gives a readable message; the next line then compares the
            // entries in full.
            EXPECT_EQ(titles(listed), titles(expected));
            EXPECT_EQ(listed, expected);
            // The nine are the folders "Sub 10", "sub 2", "Folder", "Link", "Alias" and "Marked
            // Alias", plus "b", "Z" and "Kit" with their shortcuts. The bare letter in "x-*[e]*"
            // gives no shortcut, unlike the bare F3. Outside the items "Alias" drops out, which
            // leaves eight.
            EXPECT_EQ(expected.size(), holdsItems ? 9u : 8u);
        }
    }
}
