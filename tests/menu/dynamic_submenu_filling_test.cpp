/*
 * Drives the filling of dynamic submenus against a simulated desktop and compares the resulting
 * rows. A test prepares volumes, files, applications or an index, builds a submenu from a source,
 * and has its delegate fill it through menuNeedsUpdate. Some lists are complete when that call
 * returns; others show a loading row first and are finished by sim().runUntilIdle(), which also
 * runs the work that a click defers. Caches, preferences and the hotkey registry are shared
 * objects, so the order of filling, clearing and running the simulation matters within a test.
 */
#include <gmock/gmock.h>

#include "menu/dynamic_submenu_delegate.h"
#include "menu/dynamic_submenu_filling.h"
#include "menu/file_hotkeys.h"
#include "menu/folder_listing.h"
#include "menu/menu_builder.h"
#include "menu/recent_items_cache.h"
#include "menu/shortcuts_cache.h"
#include "menu_fixture.h"
#include "model/hotkey_center.h"
#include "model/preferences.h"
#include "platform/files/file_system_path.h"
#include "platform/input/event_modifiers.h"
#include "platform/sim/sim_accessibility.h"
#include "platform/sim/sim_clock.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_metadata_index.h"
#include "platform/sim/sim_network_interfaces.h"
#include "platform/sim/sim_running_applications.h"
#include "platform/sim/sim_settings_panes.h"
#include "support/test_data.h"
#include "system/ax_tree.h"

using menu::DynamicMenuSource;
using menu::DynamicSubmenuDelegate;
using model::MenuItemKind;
using platform::Menu;
using platform::MenuRow;
using platform::Url;
using testing::ElementsAre;
using testing::ElementsAreArray;
namespace modifier = platform::event_modifier;

namespace {

// Hears how often an open menu's rows change.
class RecordingPeer : public platform::MenuPeer {
public:
    void rowsChanged(Menu&) override { ++changes; }
    // Left out of the count on purpose: changes speaks for the row list as a whole, not for a
    // change within one row.
    void rowChanged(Menu&, MenuRow&) override {}
    int changes = 0;
};

class DynamicSubmenuFillingTest : public MenuFixture {
protected:
    // The clock is set before a test body runs, so that the dates made by recentItem() and the
    // simulated present come from the same now().
    DynamicSubmenuFillingTest() { sim().clock().setWallTime(now()); }

    static platform::WallTime now() {
        return platform::WallTime{std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}};
    }
    model::Preferences& preferences() { return model::Preferences::shared(); }
    // Like the accessors beside it, this hands out the simulation's own object by reference, so
    // what a test assigns here is what the next fill reads.
    platform::sim::SimMetadataIndex& index() {
        return sim().get<platform::sim::SimMetadataIndex>();
    }
    platform::sim::SimRunningApplications& running() {
        return sim().get<platform::sim::SimRunningApplications>();
    }
    platform::sim::SimAccessibility& ax() { return sim().get<platform::sim::SimAccessibility>(); }
    platform::sim::SimVolumes& volumes() { return sim().get<platform::sim::SimVolumes>(); }

    // A submenu with the delegate of the source, as the builder makes it.
    struct Submenu {
        std::shared_ptr<DynamicSubmenuDelegate> delegate;
        std::shared_ptr<Menu> menu;
    };
    // The row added last stands for what a menu holds before its first filling. Delegate and menu
    // are returned together, so a test can call the delegate directly and can drop both at once.
    static Submenu submenu(DynamicMenuSource source) {
        Submenu made{DynamicSubmenuDelegate::make(std::move(source)), Menu::make("Sub")};
        made.menu->setDelegate(made.delegate);
        made.menu->addItem(MenuRow::make("Loading…"));
        return made;
    }
    // Opens the row's submenu as the menu system does: its delegate fills it first.
    static std::shared_ptr<Menu> open(const std::shared_ptr<MenuRow>& row) {
        EXPECT_TRUE(row && row->submenu());
        // The expectation above does not stop the test, so an empty menu is returned in place of
        // dereferencing a null row or submenu.
        if (!row || !row->submenu())
            return Menu::make();
        auto menu = row->submenu();
        if (auto delegate = menu->delegate())
            delegate->menuNeedsUpdate(*menu);
        return menu;
    }
    // The submenu lives only for this call, so the titles are those present when menuNeedsUpdate
    // returns. A list that is still loading at that point gives its loading row; use submenu() and
    // keep the result to see what arrives later.
    static std::vector<std::string> fill(DynamicMenuSource source) {
        auto made = submenu(std::move(source));
        made.delegate->menuNeedsUpdate(*made.menu);
        return rowTitles(*made.menu);
    }
    // A row with a shortcut hint is found by the part before the tab: "Go.txt" matches a displayed
    // text such as "Go.txt", tab, hint. Without a match the test is marked as failed and null
    // comes back, which open() accepts but a direct dereference does not.
    static std::shared_ptr<MenuRow> rowTitled(const Menu& menu, const std::string& title) {
        for (auto& row : menu.items())
            if (row->title() == title || row->displayedText().starts_with(title + "\t"))
                return row;
        ADD_FAILURE() << "no row " << title;
        return nullptr;
    }
    static DynamicMenuSource kind(MenuItemKind kind, std::int64_t depth = 2) {
        return DynamicMenuSource::kind(std::move(kind), std::nullopt, depth);
    }
    static DynamicMenuSource folder(const Url& url, bool withinUserFolders = true) {
        return DynamicMenuSource::folder(url, 2, withinUserFolders);
    }
    Url itemsFolder() { return menu::itemsFolderURL(); }
    // A folder holding the files, under the test's folder.
    Url folderWith(const std::string& name, const std::vector<std::string>& files) {
        auto url = make(name + "/");
        for (auto& file : files)
            make(name + "/" + file);
        return url;
    }
    // The last use lies one hour before now(), that is 23:00 on 28 February 2026 on the simulated
    // clock. The type decides which recent list takes the item; the folder test below passes
    // "public.folder" for that reason.
    platform::MetadataItem recentItem(const std::string& path, std::string type = "text/plain") {
        platform::MetadataItem result;
        result.attributes.emplace("kMDItemPath", path);
        result.attributes.emplace("kMDItemContentType", std::move(type));
        result.attributes.emplace("kMDItemLastUsedDate", now() - std::chrono::hours(1));
        return result;
    }
};

TEST_F(DynamicSubmenuFillingTest, EachListKindFillsWithItsRowsOrItsPlaceholder) {
    // The final flag tells the volumes apart: both appear among the mounted volumes, but only
    // Share, with false, is also listed as a server.
    volumes().mounted = std::vector<platform::sim::SimMountedVolume>{
        {Url::fileURLWithPath("/media/Stick", true), std::optional<std::string>("Stick"),
         std::optional<bool>(true)},
        {Url::fileURLWithPath("/net/Share", true), std::optional<std::string>("Share"),
         std::optional<bool>(false)}};
    platform::RunningApplication editor;
    editor.processIdentifier = 7;
    editor.localizedName = "Editor";
    running().applications = {editor};
    struct Case {
        DynamicMenuSource source;
        std::vector<std::string> rows;
    };
    // The sources are made while the table is built, so the test folders exist before the first
    // fill. A folder that is gone gives the same placeholder as one that is empty.
    std::vector<Case> table{
        {kind(MenuItemKind::pomodeckRevelaItems), {"No Items"}}, // missing
        {kind(MenuItemKind::mountedVolumes), {"Stick", "Share"}},
        {kind(MenuItemKind::recentServers), {"Share"}},
        {kind(MenuItemKind::runningApplications), {"Editor"}},
        {kind(MenuItemKind::ipAddress), {"No Items"}},
        {kind(MenuItemKind::restart), {"No Items"}}, // a kind without a list
        {folder(folderWith("empty", {})), {"Empty Folder"}},
        {folder(Url::fileURLWithPath(temp.path().string() + "/gone", true)), {"Empty Folder"}},
        {folder(folderWith("two", {"b.txt", "a.txt"})), {"a.txt", "b.txt"}},
    };
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(fill(table[i].source), table[i].rows) << i;

    // An items folder that exists but is empty reads like the missing one in the table. The file
    // made next has to show in the following fill, so the earlier empty result must not stick.
    temp.mkdir("home/Library/Pomodeck Revela Items");
    EXPECT_THAT(fill(kind(MenuItemKind::pomodeckRevelaItems)), ElementsAre("No Items"));
    make("home/Library/Pomodeck Revela Items/Note.txt");
    EXPECT_THAT(fill(kind(MenuItemKind::pomodeckRevelaItems)), ElementsAre("Note.txt"));
}

TEST_F(DynamicSubmenuFillingTest, SettingsPanesThatCannotOpenShowOnlyWithOptionHeld) {
    auto& panes = sim().get<platform::sim::SimSettingsPanes>();
    // Builds panes that differ only in identifier, name and architecture, so a difference between
    // their rows can come from nothing else in the bundle.
    auto pane = [](const std::string& identifier, const std::string& name,
                   std::int32_t architecture) {
        platform::PaneBundle bundle;
        bundle.bundleIdentifier = identifier;
        bundle.infoDictionary = platform::PlistValue::Dictionary{
            {"CFBundleName", platform::PlistValue::string(name)},
            {"EXAppExtensionAttributes",
             platform::PlistValue::dictionary(
                 {{"EXExtensionPointIdentifier",
                   platform::PlistValue::string("com.apple.Settings.extension.ui")},
                  {"SettingsExtensionAttributes",
                   platform::PlistValue::dictionary({{"allowsXAppleSystemPreferencesURLScheme",
                                                      platform::PlistValue::boolean(true)}})}})}};
        bundle.executableArchitectures = std::vector<std::int32_t>{architecture};
        return bundle;
    };
    panes.add("/Library/PreferencePanes", "Sound.prefPane",
              pane("org.example.Sound", "Sound", platform::cpuTypeX86_64));
    panes.add("/Library/PreferencePanes", "Old.prefPane",
              pane("org.example.Old", "Old", platform::cpuTypeArm64));
    // The held modifiers are set before filling, because they decide which rows the filling adds.
    // Each call builds a new submenu, so no row is carried over from the other case.
    auto menuFor = [&](std::uint64_t held) {
        app().heldModifiers = held;
        auto made = submenu(kind(MenuItemKind::systemPrefs));
        made.delegate->menuNeedsUpdate(*made.menu);
        return made.menu;
    };
    EXPECT_THAT(rowTitles(*menuFor(0)), ElementsAre("Sound"));
    auto withOption = menuFor(modifier::option);
    ASSERT_THAT(rowTitles(*withOption), ElementsAre("Old", "Sound"));
    // Old, the arm64 pane, is the one that cannot open here: it appears with Option held, yet
    // stays disabled and explains itself in a tool tip. Sound remains enabled beside it.
    EXPECT_FALSE(withOption->items()[0]->isEnabled());
    EXPECT_TRUE(withOption->items()[0]->toolTip().has_value());
    EXPECT_TRUE(withOption->items()[1]->isEnabled());
}

TEST_F(DynamicSubmenuFillingTest, ARowLimitKeepsTheFirstRowsAndCountsTheRest) {
    std::vector<std::string> files;
    for (int i = 1; i <= 260; ++i) {
        char name[16];
        // Three digits make the order by name equal the order by number, so files[] can serve as
        // the expected order. Without the zeros a plain text comparison would put f10 before f2.
        // The longest name takes nine characters with its terminator, well within the buffer.
        std::snprintf(name, sizeof name, "f%03d.txt", i);
        files.push_back(name);
    }
    auto big = folderWith("big", files);
    struct Case {
        std::int64_t limit;
        std::size_t rows;
        std::string overflow;
    };
    // With 260 files, a limit of 250 leaves 10 out. Limits of 0 and -1 both behave as 1, which
    // leaves 259 out, so a folder with files shows at least one of them.
    for (auto [limit, rows, overflow] : std::vector<Case>{
             {250, 250, "10 more items…"}, {0, 1, "259 more items…"}, {-1, 1, "259 more items…"}}) {
        preferences().setMaximumItemsPerFolder(limit);
        auto titles = fill(folder(big));
        // The two extra rows are the separator and the overflow row: a limit of 250 gives 252
        // titles, a limit of 0 gives 3. The assertion also guards the indexing below.
        ASSERT_EQ(titles.size(), rows + 2) << limit;
        EXPECT_EQ(titles[0], "f001.txt");
        EXPECT_EQ(titles[rows - 1], files[rows - 1]);
        EXPECT_EQ(titles[rows], "-");
        EXPECT_EQ(titles[rows + 1], overflow);
    }
    // Shortcuts obey the same limit.
    preferences().setMaximumItemsPerFolder(2);
    auto list = Menu::make();
    menu::fillShortcutList({{"1", "One"}, {"2", "Two"}, {"3", "Three"}}, *list, std::nullopt);
    // Three shortcuts under a limit of 2 leave one out, and the wording stays plural even for one.
    EXPECT_THAT(rowTitles(*list), ElementsAre("One", "Two", "-", "1 more items…"));
    EXPECT_FALSE(list->items().back()->isEnabled());
}

TEST_F(DynamicSubmenuFillingTest, TheOverflowRowOfAFolderOpensTheFolder) {
    // Each source in the table has exactly two entries, so a limit of 1 makes "1 more items…" the
    // last row in each case.
    preferences().setMaximumItemsPerFolder(1);
    auto two = folderWith("two", {"a.txt", "b.txt"});
    temp.mkdir("home/Library/Pomodeck Revela Items");
    make("home/Library/Pomodeck Revela Items/One.txt");
    make("home/Library/Pomodeck Revela Items/Two.txt");
    platform::RunningApplication editor;
    editor.processIdentifier = 7;
    editor.localizedName = "Editor";
    // Starts as a copy of editor, so the process identifier and the name both have to change for
    // it to count as a second application.
    auto viewer = editor;
    viewer.processIdentifier = 8;
    viewer.localizedName = "Viewer";
    running().applications = {editor, viewer};
    struct Case {
        DynamicMenuSource source;
        std::optional<Url> opens;
    };
    for (auto& c : std::vector<Case>{
             {folder(two), two},
             {folder(two, false), two},
             {kind(MenuItemKind::pomodeckRevelaItems), itemsFolder()},
             // A list that is no folder has nothing to open.
             {kind(MenuItemKind::runningApplications), std::nullopt},
         }) {
        auto made = submenu(c.source);
        made.delegate->menuNeedsUpdate(*made.menu);
        auto overflow = made.menu->items().back();
        ASSERT_EQ(overflow->title(), "1 more items…");
        EXPECT_EQ(overflow->isEnabled(), c.opens.has_value());
        // The workspace keeps adding to this list, so it is emptied before the click; otherwise
        // the folder opened by the previous case would be compared too.
        workspace().opened.clear();
        click(*overflow);
        // Runs deferred work before the comparison. That matters most for the case that expects
        // nothing, which would otherwise pass merely because an opening was still pending.
        sim().runUntilIdle();
        EXPECT_EQ(workspace().opened, c.opens ? std::vector<Url>{*c.opens} : std::vector<Url>{});
    }
}

// Only the rows within the limit are shown, tidied, with titles that two folders share told apart
// and a file's own shortcut after its title; the rows left out are counted before tidying.
TEST_F(DynamicSubmenuFillingTest, TheShownRowsAreTidiedToldApartAndHintedAndTheRestCounted) {
    // The parent folder is what tells two equal names apart: /data/Work/Report.txt and
    // /data/Home/Report.txt become "Report.txt — Work" and "Report.txt — Home".
    auto file = [](const std::string& folder, const std::string& name) {
        menu::DynamicEntry entry;
        entry.title = name;
        entry.url = Url::fileURLWithPath("/data/" + folder + "/" + name);
        entry.fileURL = entry.url;
        return entry;
    };
    menu::DynamicEntry separator;
    separator.isSeparator = true;
    auto go = file("Work", "Go.txt");
    go.hotkey = model::KeyEquivalentSpec{model::KeyEquivalentSpec::Trigger::character("g")};
    go.hotkey->option = true;
    // Built from the hotkey's own display text, so the expectation does not depend on how the
    // modifiers are written.
    const std::string goHint = "Go.txt\t" + go.hotkey->displayText();
    struct Case {
        const char* name;
        std::int64_t limit;
        std::vector<menu::DynamicEntry> entries;
        std::vector<std::string> rows;
    };
    // In the second case the other Report.txt falls outside the limit of 2, so the shown one keeps
    // its plain title. In the last, the limit of 3 takes A and two separators; tidying leaves A,
    // and the "-" shown belongs to the overflow row. The count is 6 - 3 = 3 and includes the
    // separator among the entries left out.
    std::vector<Case> table{
        {"a title two folders share names the folder",
         10,
         {file("Work", "Report.txt"), file("Home", "Report.txt"), file("Work", "Plan.txt")},
         {"Report.txt — Work", "Report.txt — Home", "Plan.txt"}},
        {"only the shown rows are told apart",
         2,
         {file("Work", "Report.txt"), file("Work", "Plan.txt"), file("Home", "Report.txt")},
         {"Report.txt", "Plan.txt", "-", "1 more items…"}},
        {"a file's shortcut follows its title",
         10,
         {go, file("Work", "Plan.txt")},
         {goHint, "Plan.txt"}},
        {"the rows left out are counted before tidying",
         3,
         {file("Work", "A"), separator, separator, file("Work", "B"), separator, file("Work", "C")},
         {"A", "-", "3 more items…"}},
    };
    for (auto& [name, limit, entries, rows] : table) {
        preferences().setMaximumItemsPerFolder(limit);
        auto list = Menu::make();
        menu::fillEntries(*list, entries, 1, "Empty Folder", true);
        EXPECT_EQ(rowTitles(*list), rows) << name;
    }
}

TEST_F(DynamicSubmenuFillingTest, AListOfSeparatorsWithinTheLimitShowsThePlaceholder) {
    menu::DynamicEntry separator;
    separator.isSeparator = true;
    menu::DynamicEntry file;
    file.title = "after";
    file.url = Url::fileURLWithPath("/x/after");
    // The limit takes just the two separators and leaves "after" out. Tidying then removes both,
    // and with no entry left to show there is no overflow row either.
    preferences().setMaximumItemsPerFolder(2);
    auto list = Menu::make();
    menu::fillEntries(*list, {separator, separator, file}, 1, "Empty Folder", false);
    // The placeholder alone, though an entry was left out by the limit.
    EXPECT_THAT(rowTitles(*list), ElementsAre("Empty Folder"));
}

TEST_F(DynamicSubmenuFillingTest, RecentItemsShowLoadingThenTheResultWhileOpen) {
    temp.mkdir("recent");
    auto file = temp.write("recent/Report.txt", "x").string();
    index().items = {recentItem(file)};
    // Holds the query's result back, so that the loading state can be observed before the result
    // is released.
    index().holdGathering = true;
    auto made = submenu(kind(MenuItemKind::recentItems));
    RecordingPeer peer;
    // The peer makes the menu count as open, and lets the test see that the rows are replaced in
    // place, without a second menuNeedsUpdate.
    made.menu->setPeer(&peer);
    made.delegate->menuNeedsUpdate(*made.menu);
    EXPECT_THAT(rowTitles(*made.menu), ElementsAre("Loading…"));
    EXPECT_FALSE(made.menu->items()[0]->isEnabled());
    // Filling with the loading row may already have counted, so only changes after this point
    // prove that the result reached the open menu.
    auto changesBefore = peer.changes;
    index().releaseGathering();
    sim().runUntilIdle();
    EXPECT_THAT(rowTitles(*made.menu), ElementsAre("Report.txt"));
    EXPECT_GT(peer.changes, changesBefore);
    // The peer is a local declared after the menu and is destroyed before it, so it is detached
    // while both still exist.
    made.menu->setPeer(nullptr);

    // Reopened within 5 seconds: the cached rows at once, and no new query.
    auto queries = index().started.size();
    made.delegate->menuNeedsUpdate(*made.menu);
    sim().runUntilIdle();
    EXPECT_THAT(rowTitles(*made.menu), ElementsAre("Report.txt"));
    // The number of queries started is compared, not just the rows, since a repeated query would
    // give the same titles.
    EXPECT_EQ(index().started.size(), queries);
}

TEST_F(DynamicSubmenuFillingTest,
       ASubmenuDiscardedWhileLoadingIsLeftAloneAndTheCacheKeepsTheResult) {
    auto file = temp.write("Old.txt", "x").string();
    index().items = {recentItem(file)};
    // The result must still be pending when the submenu goes, or the test would only cover a
    // finished load.
    index().holdGathering = true;
    std::weak_ptr<Menu> gone;
    {
        auto made = submenu(kind(MenuItemKind::recentDocs));
        made.delegate->menuNeedsUpdate(*made.menu);
        gone = made.menu;
    }
    // Expired means that the pending query holds no owning reference to the menu. A callback that
    // captured the shared pointer would keep the discarded menu alive until the result came.
    EXPECT_TRUE(gone.expired());
    index().releaseGathering();
    sim().runUntilIdle();
    auto cached =
        menu::RecentItemsCache::shared().entries(menu::RecentItemsProvider::Scope::documents);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->size(), 1u);
    // fill() reads the titles without running the simulation, so the file can appear here only
    // because the result was already cached.
    EXPECT_THAT(fill(kind(MenuItemKind::recentDocs)), ElementsAre("Old.txt"));
}

TEST_F(DynamicSubmenuFillingTest, ShortcutsFillFromTheCacheWithFoldersAndTheirNotes) {
    // Replaces the provider of the shared cache before the first fill, so that the load started
    // there runs the tool from the test data.
    menu::ShortcutsCache::shared().provider =
        menu::ShortcutsProvider{testDataPath("menu/tools/shortcuts")};
    auto made = submenu(kind(MenuItemKind::shortcuts));
    made.delegate->menuNeedsUpdate(*made.menu);
    EXPECT_THAT(rowTitles(*made.menu), ElementsAre("Loading…"));
    sim().runUntilIdle();
    // The expected rows are derived from the loaded library, not written out: folders first, then
    // a separator only if ungrouped shortcuts follow, then those shortcuts. The test data can
    // therefore grow without a change here.
    auto library = menu::ShortcutsCache::shared().cached()->library;
    ASSERT_FALSE(library.folders.empty());
    std::vector<std::string> expected;
    for (auto& folder : library.folders)
        expected.push_back(folder.name);
    if (!library.ungrouped.empty())
        expected.push_back("-");
    for (auto& shortcut : library.ungrouped)
        expected.push_back(shortcut.name);
    EXPECT_EQ(rowTitles(*made.menu), expected);
    auto& first = made.menu->items()[0];
    ASSERT_TRUE(first->submenu());
    // A folder row only opens its submenu; choosing it runs nothing, unlike a window row with
    // tabs, which has both a submenu and an action.
    EXPECT_TRUE(first->action().empty());
    EXPECT_FALSE(first->submenu()->autoenablesItems());

    // Fills a menu from a library made by hand, without cache or tool, to reach the combinations
    // that the test data may not hold.
    auto filled = [](const menu::ShortcutsLibrary& library) {
        auto menu = Menu::make();
        menu::fillShortcutsMenu(*menu, library);
        return menu;
    };
    auto f1 = menu::ShortcutFolder{"f1", "F1", {{"a", "A"}}};
    auto f2 = menu::ShortcutFolder{"f2", "F2", {}};
    // The parts are folders, ungrouped shortcuts and an optional failure text. An empty folder
    // such as F2 keeps its row and carries the placeholder inside its submenu. The separator needs
    // shortcuts after it, so F2 alone has none, and a library without either part shows the
    // placeholder at the top level.
    auto two = filled({{f1, f2}, {{"x", "X"}, {"y", "Y"}, {"z", "Z"}}, std::nullopt});
    EXPECT_THAT(rowTitles(*two), ElementsAre("F1", "F2", "-", "X", "Y", "Z"));
    EXPECT_THAT(rowTitles(*two->items()[1]->submenu()), ElementsAre("No Shortcuts"));
    EXPECT_THAT(rowTitles(*filled({{f2}, {}, std::nullopt})), ElementsAre("F2"));
    EXPECT_THAT(rowTitles(*filled({})), ElementsAre("No Shortcuts"));
    // A failure outweighs content: F1 is present, yet only the disabled note is shown, with the
    // failure text as its tool tip.
    auto failed = filled({{f1}, {}, std::string("The Shortcuts service did not respond.")});
    EXPECT_THAT(rowTitles(*failed), ElementsAre("Shortcuts Unavailable"));
    EXPECT_FALSE(failed->items()[0]->isEnabled());
    EXPECT_EQ(failed->items()[0]->toolTip(), "The Shortcuts service did not respond.");
}

TEST_F(DynamicSubmenuFillingTest, LocationsEndWithNetworkSettingsAndChooseInATask) {
    // Sets the path on the shared tool, so listing and choosing both go through the test script
    // until the path is replaced further down.
    menu::networkLocationsTool().toolPath = testDataPath("system/tools/scselect");
    auto made = submenu(kind(MenuItemKind::location));
    made.delegate->menuNeedsUpdate(*made.menu);
    auto titles = rowTitles(*made.menu);
    ASSERT_GE(titles.size(), 3u);
    EXPECT_THAT(titles, testing::Contains("<no name>"));
    EXPECT_EQ(titles[titles.size() - 2], "-");
    EXPECT_EQ(titles.back(), "Network Settings…");
    EXPECT_TRUE(made.menu->items().back()->image());
    auto locations = menu::networkLocationsTool().listLocations();
    // Two rows follow the locations, the separator and the settings row. Checking the size first
    // keeps the loop within the rows and pairs each location with the row at the same index.
    ASSERT_EQ(locations.size() + 2, titles.size());
    for (std::size_t i = 0; i < locations.size(); ++i)
        EXPECT_EQ(made.menu->items()[i]->state() == platform::ControlState::on,
                  locations[i].isCurrent)
            << i;

    // A location is chosen in a task, with the same tool: this one cannot be selected.
    click(*rowTitled(*made.menu, "<no name>"));
    // Empty straight after the click, because the selection has not run yet. The alert about its
    // failure appears only once the simulation has run.
    EXPECT_TRUE(alerts().shown.empty());
    sim().runUntilIdle();
    ASSERT_EQ(alerts().shown.size(), 1u);
    EXPECT_EQ(alerts().shown[0].messageText, "“<no name>” could not be selected.");

    click(*made.menu->items().back());
    ASSERT_EQ(workspace().opened.size(), 1u);
    EXPECT_EQ(workspace().opened[0].string(),
              "x-apple.systempreferences:com.apple.Network-Settings.extension");

    // A tool that cannot be found turns into a placeholder, while the settings row stays, so the
    // user can still get to the network settings.
    menu::networkLocationsTool().toolPath = temp.path().string() + "/no-such-tool";
    EXPECT_THAT(fill(kind(MenuItemKind::location)),
                ElementsAre("No Locations", "-", "Network Settings…"));
}

// Prepares a process whose windows can be listed: it is known to the simulation, the preference is
// on and the desktop is trusted. Tests switch off what they study. The process is not among the
// applications at first, so a test that needs activation adds it there with the same pid.
class WindowsFillingTest : public DynamicSubmenuFillingTest {
protected:
    static constexpr std::int32_t pid = 42;
    WindowsFillingTest() {
        running().otherProcesses = {pid};
        preferences().setShowsApplicationWindows(true);
        workspace().trusted = true;
    }
    DynamicMenuSource windowsSource() {
        menu::DynamicEntry application;
        application.title = "Editor";
        return DynamicMenuSource::applicationWindows(pid, application);
    }
    // Initialised after the base fixture, which ax() relies on, and bound to the same pid as
    // windowsSource(), so the windows put in the tree are the ones the source lists.
    AXTree tree{ax(), pid};
};

TEST_F(WindowsFillingTest, WithoutTrustOrThePreferenceTheNoteExplainsWhy) {
    const std::string noList =
        "Pomodeck Revela cannot read window titles: this desktop does not publish its window list.";
    const std::string turnedOff = "Pomodeck Revela lists no windows while “Show each "
                                  "application’s open windows” is off in its General settings.";
    struct Case {
        bool trusted, shown;
        std::string toolTip;
    };
    for (auto& c : std::vector<Case>{
             {false, true, noList},
             {true, false, turnedOff},
             // The user's own choice is what to change first.
             {false, false, turnedOff},
         }) {
        // Both conditions are written in each case, so nothing is left over from the one before,
        // and the submenu is built only afterwards.
        workspace().trusted = c.trusted;
        preferences().setShowsApplicationWindows(c.shown);
        auto made = submenu(windowsSource());
        made.delegate->menuNeedsUpdate(*made.menu);
        ASSERT_THAT(rowTitles(*made.menu), ElementsAre("Windows Unavailable"));
        auto& note = made.menu->items()[0];
        EXPECT_FALSE(note->isEnabled());
        EXPECT_EQ(note->toolTip(), c.toolTip) << c.trusted << c.shown;
    }
}

TEST_F(WindowsFillingTest, MinimisedWindowsComeLastUnderTheirHeader) {
    EXPECT_THAT(fill(windowsSource()), ElementsAre("No Windows"));
    // The second argument marks a window as minimised. Two moves behind One and Three, which keep
    // their order.
    tree.windows({tree.window("One"), tree.window("Two", true), tree.window("Three")});
    EXPECT_THAT(fill(windowsSource()), ElementsAre("One", "Three", "-", "Minimized", "Two"));
    tree.windows({tree.window("Only", true)});
    auto made = submenu(windowsSource());
    made.delegate->menuNeedsUpdate(*made.menu);
    // With no ordinary window above it the separator is dropped, and the header becomes the first
    // row.
    EXPECT_THAT(rowTitles(*made.menu), ElementsAre("Minimized", "Only"));
    EXPECT_FALSE(made.menu->items()[0]->isEnabled());
}

TEST_F(WindowsFillingTest, TabsGetASubmenuAndChoosingRaisesPressesThenActivates) {
    auto single = tree.window("Single");
    // A tab bar with a single tab offers no choice, so this window is expected to get no submenu.
    tree.tabBar(single, {{"only", true}});
    auto tabbed = tree.window("Tabbed & Co");
    tree.tabBar(tabbed, {{"a", false}, {"b", true}, {"c", false}});
    tree.windows({single, tabbed});
    platform::RunningApplication editor;
    editor.processIdentifier = pid;
    editor.localizedName = "Editor";
    editor.bundleURL = Url::fileURLWithPath("/usr/share/applications/editor.desktop");
    running().applications = {editor};

    auto made = submenu(windowsSource());
    made.delegate->menuNeedsUpdate(*made.menu);
    ASSERT_THAT(rowTitles(*made.menu), ElementsAre("Single", "Tabbed & Co"));
    EXPECT_FALSE(made.menu->items()[0]->submenu());
    auto& tabbedRow = made.menu->items()[1];
    ASSERT_TRUE(tabbedRow->submenu());
    EXPECT_FALSE(tabbedRow->action().empty());
    auto tabs = tabbedRow->submenu();
    EXPECT_THAT(rowTitles(*tabs), ElementsAre("a", "b", "c"));
    std::vector<platform::ControlState> states;
    for (auto& row : tabs->items())
        states.push_back(row->state());
    // Only the selected tab, b, carries the mark.
    EXPECT_THAT(states, ElementsAre(platform::ControlState::off, platform::ControlState::on,
                                    platform::ControlState::off));

    // Copies the names of the requests made up to the moment of activation. That proves the order,
    // raise and press before activation, which the final list of requests alone could not show.
    std::vector<std::string> seenAtActivation;
    running().onActivation = [&] {
        for (auto& request : ax().requests)
            seenAtActivation.push_back(request.name);
    };
    // Picks tab c, which is not the selected one, so a press is needed as well as raising the
    // window.
    click(*tabs->items()[2]);
    EXPECT_TRUE(ax().requests.empty()); // a task, not at once
    sim().runUntilIdle();
    EXPECT_THAT(seenAtActivation, ElementsAre("AXRaise", "AXPress"));
    ASSERT_EQ(ax().requests.size(), 2u);
    // The raise goes to the window that holds the tab, not to the tab itself.
    EXPECT_TRUE(platform::isSameElement(ax().requests[0].element, tabbed));
    ASSERT_EQ(running().openedApplications.size(), 1u);
    EXPECT_EQ(running().openedApplications[0].first, *editor.bundleURL);
    EXPECT_TRUE(running().openedApplications[0].second.activates);

    // The window row itself raises its window; an application without a bundle is activated.
    running().applications[0].bundleURL.reset();
    // Requests and the copied names both accumulate, so they are emptied before the next click;
    // otherwise the earlier raise and press would be counted again.
    ax().requests.clear();
    seenAtActivation.clear();
    click(*tabbedRow);
    sim().runUntilIdle();
    EXPECT_THAT(seenAtActivation, ElementsAre("AXRaise"));
    // Activation by process identifier replaces opening by bundle once the bundle URL is gone.
    EXPECT_THAT(running().activated, ElementsAre(std::pair<std::int32_t, std::uint64_t>{pid, 0}));

    // A process that has gone is not activated.
    running().applications.clear();
    click(*made.menu->items()[0]);
    sim().runUntilIdle();
    // These lists were not emptied, so the single entry in each is the one from the earlier
    // clicks, and the click on a window of the vanished process added nothing.
    EXPECT_EQ(running().activated.size(), 1u);
    EXPECT_EQ(running().openedApplications.size(), 1u);
}

TEST_F(DynamicSubmenuFillingTest, AKeySearchFillsNoDynamicSubmenu) {
    auto docs = folderWith("docs", {"Plan.txt"});
    auto top = Menu::make("top");
    top->addItem(menu::makeMenuItem(fileMenuItem(docs), false));
    top->addItem(menu::makeMenuItem(item(MenuItemKind::recentItems), false));
    // Searching for a key walks the rows without asking the delegates to fill, so looking up a
    // shortcut costs no folder listing and no query. The checks below look for the traces a fill
    // would leave: replaced loading rows, a started query, a registered folder.
    EXPECT_EQ(platform::rowForKeyEquivalent(*top, platform::Event::key("p", modifier::command)),
              nullptr);
    for (auto& row : top->items())
        EXPECT_THAT(rowTitles(*row->submenu()), ElementsAre("Loading…"));
    EXPECT_TRUE(index().started.empty());
    EXPECT_TRUE(menu::FileHotkeys::shared().byFolder().empty());
}

// Files name their own global shortcut; only the user's own folders may hand them out, and only
// there does a row show its file's shortcut.
TEST_F(DynamicSubmenuFillingTest, OnlyTheUsersOwnFoldersRegisterFileShortcuts) {
    // Each folder gets one file with a shortcut at its top and another in "sub". The bracketed
    // part is taken off the title, so the rows read Go.txt and Deep.txt.
    auto withShortcut = [&](const std::string& name) {
        auto url = folderWith(name, {"Go-*[cmd+opt+G]*.txt"});
        make(name + "/sub/Deep-*[cmd+opt+D]*.txt");
        return url;
    };
    withShortcut("home/Library/Pomodeck Revela Items");
    auto user = withShortcut("user");
    auto stick = withShortcut("stick");
    auto server = withShortcut("server");
    auto recent = withShortcut("recent");
    volumes().mounted = std::vector<platform::sim::SimMountedVolume>{
        {stick, std::optional<std::string>("Stick"), std::optional<bool>(true)},
        {server, std::optional<std::string>("Server"), std::optional<bool>(false)}};
    // Typed as a folder, so that it is listed among the recent folders.
    index().items = {recentItem(platform::fileSystemPath(recent), "public.folder")};

    // The rows that a user opens in order, each a submenu of the one before.
    using Path = std::vector<std::string>;
    // The path holds the titles to open below the row: empty for the row's own submenu, {"Stick",
    // "sub"} for a folder two steps further down.
    struct Case {
        std::string name;
        std::shared_ptr<MenuRow> row;
        Path path;
        bool registers;
    };
    auto top = [](const model::MenuItem& item) { return menu::makeMenuItem(item, false); };
    std::vector<Case> table{
        {"items folder", top(item(MenuItemKind::pomodeckRevelaItems)), {}, true},
        {"items sub-folder", top(item(MenuItemKind::pomodeckRevelaItems)), {"sub"}, true},
        {"user folder", top(fileMenuItem(user)), {}, true},
        {"user sub-folder", top(fileMenuItem(user)), {"sub"}, true},
        {"volume", top(item(MenuItemKind::mountedVolumes)), {"Stick"}, false},
        {"volume sub-folder", top(item(MenuItemKind::mountedVolumes)), {"Stick", "sub"}, false},
        {"server", top(item(MenuItemKind::recentServers)), {"Server"}, false},
        {"server sub-folder", top(item(MenuItemKind::recentServers)), {"Server", "sub"}, false},
        {"recent folder", top(item(MenuItemKind::recentFolders)), {"recent"}, false},
        {"recent sub-folder", top(item(MenuItemKind::recentFolders)), {"recent", "sub"}, false},
    };
    // The recent folders are listed once, so that their submenus open with rows.
    fill(kind(MenuItemKind::recentFolders));
    // Finishes the query that the fill started, so the result is cached. The loop below never runs
    // the simulation, and without this the recent folders would open with a loading row.
    sim().runUntilIdle();
    for (auto& [name, row, path, registers] : table) {
        // Only the last submenu's listing counts: its parents are opened first.
        auto next = row;
        // For {"Stick", "sub"} this opens the volumes and finds Stick, then opens Stick and finds
        // sub. The submenu of sub is left for the open() after the registries are cleared.
        for (auto& step : path)
            next = rowTitled(*open(next), step);
        // Opening a parent may itself register shortcuts, as the user folder does with Go.txt on
        // the way to "sub". Both registries are emptied here, after the parents and before the
        // listing under test.
        model::HotkeyCenter::shared().fileHotkeys.clear();
        menu::FileHotkeys::shared() = menu::FileHotkeys();
        auto shown = open(next);
        auto titles = rowTitles(*shown);
        ASSERT_FALSE(titles.empty()) << name;
        // Makes sure there was something to list, since an empty folder would register nothing and
        // let the cases that expect no shortcut pass for the wrong reason.
        EXPECT_NE(titles[0], "Empty Folder") << name;
        EXPECT_EQ(!model::HotkeyCenter::shared().fileHotkeys.empty(), registers) << name;
        EXPECT_EQ(!menu::FileHotkeys::shared().byFolder().empty(), registers) << name;
        // The file with the shortcut: Go.txt in each folder, Deep.txt in each sub-folder.
        auto file = path.empty() || path.back() != "sub" ? "Go.txt" : "Deep.txt";
        auto hinted = std::count_if(titles.begin(), titles.end(), [&](const std::string& title) {
            return title.starts_with(std::string(file) + "\t");
        });
        EXPECT_EQ(hinted, registers ? 1 : 0) << name;
        // The file must be there in either case: with its hint after a tab where shortcuts are
        // registered, under its plain title elsewhere. Together the two counts rule out a hint in
        // a foreign folder and a row that is missing altogether.
        EXPECT_EQ(std::count(titles.begin(), titles.end(), file), registers ? 0 : 1) << name;
    }
}

} // namespace
