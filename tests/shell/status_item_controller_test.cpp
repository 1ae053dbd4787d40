/*
 * Tests the controller behind the status item and the logo overlay against simulated platform
 * services, so menus, hot keys, queues and panels can be inspected without a desktop. The fixture
 * commits items to a MenuStore, makes a controller over it, and the tests then change the store,
 * the shared preferences or the simulated input and look at what follows. Menu contents are read
 * inside the simulator's onPopUp hook, which runs while a menu is up. Much of the controller's
 * work is queued, so a change often shows only after the queues run; some tests hold them back on
 * purpose to see the state in between.
 */
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

#include "menu/file_hotkeys.h"
#include "menu/menu_fixture.h"
#include "menu/menu_icons.h"
#include "menu/recent_items_cache.h"
#include "model/hotkey_center.h"
#include "model/keyboard_layout.h"
#include "model/menu_store.h"
#include "model/preferences.h"
#include "platform/defaults/user_defaults.h"
#include "platform/desktop/workspace.h"
#include "platform/files/volumes.h"
#include "platform/input/event_modifiers.h"
#include "platform/input/hot_keys.h"
#include "platform/notification_center.h"
#include "platform/sim/sim_alert_presenter.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_hot_keys.h"
#include "platform/sim/sim_login_window.h"
#include "platform/sim/sim_status_bar.h"
#include "platform/sim/sim_window_system.h"
#include "shell/apple_menu_highlight_window.h"
#include "shell/apple_menu_overlay_controller.h"
#include "shell/status_item_controller.h"

namespace fs = std::filesystem;
using model::HotkeyCenter;
using model::KeyEquivalentSpec;
using model::MenuItem;
using model::MenuItemKind;
using model::Preferences;
using platform::Menu;
using platform::sim::SimMenuSystem;
using platform::sim::SimMenuTracking;
using shell::StatusItemController;
namespace modifier = platform::event_modifier;
namespace hot_key = platform::hot_key_modifier;

namespace {

// Command is part of the equivalent unless noCommand is set, so shortcut("r") means Command-R and
// shortcut("r", true) means Command-Option-R.
KeyEquivalentSpec shortcut(std::string character, bool option = false) {
    KeyEquivalentSpec equivalent{KeyEquivalentSpec::Trigger::character(std::move(character))};
    equivalent.option = option;
    return equivalent;
}

} // namespace

class StatusItemControllerTest : public MenuFixture {
protected:
    // Preferences are shared rather than owned by the fixture, so the switches that matter here
    // are set before a controller exists to read them. Depth 0 keeps the folder prescan from
    // starting.
    StatusItemControllerTest() {
        // Nothing shows in the menu bar unless a test asks.
        preferences().setReplacesAppleMenu(false);
        preferences().setDrawsRainbowAppleLogo(false);
        preferences().setShowsStatusItem(false);
        preferences().setHotkeyPrescanDepth(0);
    }

    Preferences& preferences() { return Preferences::shared(); }
    SimMenuSystem& menus() { return sim().get<SimMenuSystem>(); }
    platform::sim::SimStatusBar& bar() { return sim().get<platform::sim::SimStatusBar>(); }
    platform::sim::SimHotKeys& keys() { return sim().get<platform::sim::SimHotKeys>(); }

    // Commits before making the controller, so start-up already sees the items, then drains the
    // queues. A test that needs to see the state before queued work runs calls
    // StatusItemController::make itself.
    std::shared_ptr<StatusItemController> start(std::vector<MenuItem> items = {}) {
        store.commitItems(std::move(items));
        auto made = StatusItemController::make(store);
        sim().runUntilIdle();
        return made;
    }
    // The rows each opening of the menu showed, a separator as "-", alternates included.
    std::vector<std::string> open(Menu& menu, std::uint64_t held = 0) {
        // The modifiers stay held after this returns; the next call sets them again, to none by
        // default.
        app().heldModifiers = held;
        std::vector<std::string> titles;
        // The titles are taken while the menu is up, because the rows are built by the opening
        // itself.
        menus().onPopUp = [&](SimMenuTracking& tracking) { titles = rowTitles(tracking.menu()); };
        menu.popUp({10, 10});
        // The hook refers to the local titles, so it must not outlive this call.
        menus().onPopUp = nullptr;
        return titles;
    }

    // Shares its hotkey centre with the tests, which is how committed key equivalents become
    // registered hot keys they can press and count.
    model::MenuStore store{platform::standardUserDefaults(), HotkeyCenter::shared()};
};

TEST_F(StatusItemControllerTest, BothMenusAreRebuiltFromTheStoreAtEachOpening) {
    auto controller = start({item(MenuItemKind::lockScreen, "Lock")});
    // Nothing is built at creation; rows appear with the first opening.
    EXPECT_EQ(controller->menu->numberOfItems(), 0u);
    std::vector<std::string> first{"Lock", "-", "Customize Pomodeck Revela…"};
    EXPECT_EQ(open(*controller->menu), first);
    EXPECT_EQ(open(*controller->overlayMenu), first);
    EXPECT_FALSE(controller->menu->autoenablesItems());

    // No queue runs between this commit and the openings below, so the new rows can only come from
    // the rebuild at opening.
    store.commitItems({item(MenuItemKind::lockScreen, "Lock"), item(MenuItemKind::separator),
                       item(MenuItemKind::sleep, "Nap")});
    std::vector<std::string> second{"Lock", "-", "Nap", "-", "Customize Pomodeck Revela…"};
    EXPECT_EQ(open(*controller->menu), second);
    EXPECT_EQ(open(*controller->overlayMenu), second);
}

TEST_F(StatusItemControllerTest, OptionAddsTheFooterRowsAndQuitOnlyWhenTheTreeHasNone) {
    auto controller = start({item(MenuItemKind::lockScreen, "Lock")});
    EXPECT_THAT(open(*controller->menu, modifier::option),
                testing::ElementsAre("Lock", "-", "Customize Pomodeck Revela…",
                                     "Check for Updates…", "Quit Pomodeck Revela"));
    // The item is titled "Leave", so the footer's own Quit row gives way to the item's kind, not
    // to a matching title.
    store.commitItems({item(MenuItemKind::quitPomodeckRevela, "Leave")});
    EXPECT_THAT(
        open(*controller->overlayMenu, modifier::option),
        testing::ElementsAre("Leave", "-", "Customize Pomodeck Revela…", "Check for Updates…"));
}

// An alternate is the primary's mask plus Option. Command gives Command and Option, and no key at
// all gives 0 and Option. If the primary already uses Option, both masks would be equal, so no
// alternate row is made.
TEST_F(StatusItemControllerTest, AlternatesGetTheirMasksFromThePrimary) {
    struct Case {
        std::optional<KeyEquivalentSpec> key;
        // Rows made for the one item, the alternate included and the footer left out.
        std::size_t rows;
        std::uint64_t primaryMask;
        // Read only when there are two rows; the 0 in the one-row case is never compared.
        std::uint64_t alternateMask;
    };
    std::vector<Case> table{
        {shortcut("r"), 2, modifier::command, modifier::command | modifier::option},
        {shortcut("r", true), 1, modifier::command | modifier::option, 0},
        {std::nullopt, 2, 0, modifier::option},
    };
    auto controller = start();
    for (auto& c : table) {
        auto restart = item(MenuItemKind::restart, "Restart");
        restart.keyEquivalent = c.key;
        store.commitItems({restart});
        open(*controller->menu);
        auto& rows = controller->menu->items();
        // The footer adds a separator and the Customize row: 2 + 2 = 4 rows with an alternate, 1 +
        // 2 = 3 without. It must hold before the rows are indexed below.
        ASSERT_EQ(rows.size(), c.rows + 2) << rowTitles(*controller->menu).front();
        EXPECT_EQ(rows[0]->keyEquivalentModifierMask(), c.primaryMask);
        if (c.rows == 2) {
            EXPECT_TRUE(rows[1]->isAlternate());
            EXPECT_EQ(rows[1]->keyEquivalentModifierMask(), c.alternateMask);
        } else {
            // Without an alternate, the row after the item is already the footer's separator.
            EXPECT_TRUE(rows[1]->isSeparator());
        }
    }
}

TEST_F(StatusItemControllerTest, AnOpeningPrefetchesAndAClosingEmptiesTheIconCache) {
    auto controller = start({item(MenuItemKind::recentApps, "Recent")});
    auto& cache = menu::RecentItemsCache::shared();
    // Still empty after start-up, so the entries found later must come from the opening.
    ASSERT_FALSE(cache.entries(menu::RecentItemsCache::Scope::applications));
    // Planted before the opening; open() returns after the menu has closed, so an empty cache
    // afterwards shows that this entry went too.
    menu::iconCache().store("stale", std::nullopt);
    open(*controller->menu);
    EXPECT_EQ(menu::iconCache().size(), 0u);
    // No Shortcuts item, no listing of the library.
    EXPECT_EQ(sim().backgroundQueue().pendingCount(), 0u);
    // The prefetch may finish after the menu has closed, so the queues run before its result is
    // checked.
    sim().runUntilIdle();
    EXPECT_TRUE(cache.entries(menu::RecentItemsCache::Scope::applications));

    // With one, the listing has started by the time the menu shows.
    store.commitItems({item(MenuItemKind::shortcuts, "Shortcuts")});
    std::size_t listings = 0;
    // Counted inside the hook, since the point is that the listing is already waiting when the
    // menu shows, not merely by the time it closes.
    menus().onPopUp = [&](SimMenuTracking&) { listings = sim().backgroundQueue().pendingCount(); };
    controller->menu->popUp({10, 10});
    EXPECT_EQ(listings, 1u);
}

TEST_F(StatusItemControllerTest, TheOverlayMenuPopsUpFromAnAnchorPanelAtThePoint) {
    auto controller = start({item(MenuItemKind::lockScreen, "Lock")});
    auto& panels = sim().get<platform::sim::SimWindowSystem>();
    std::vector<platform::Rect> anchors;
    // The anchor exists only while the menu is up, so its frame has to be collected here. The
    // vector gathers frames over both openings of this test.
    menus().onPopUp = [&](SimMenuTracking& tracking) {
        EXPECT_EQ(&tracking.menu(), controller->overlayMenu.get());
        for (auto* panel : panels.visiblePanels())
            anchors.push_back(panel->frame());
    };
    // Returns after the menu has closed, which is why the panel can be checked for right
    // afterwards.
    controller->popUpOverlayMenu(120, 952);
    ASSERT_EQ(menus().popUps.size(), 1u);
    EXPECT_EQ(menus().popUps[0].location, (platform::Point{120, 952}));
    EXPECT_EQ(anchors, (std::vector<platform::Rect>{{120, 952, 1, 1}}));
    // The anchor goes once the menu has closed.
    EXPECT_TRUE(panels.visiblePanels().empty());
    // The next press elsewhere anchors the menu there.
    controller->popUpOverlayMenu(300, 940);
    ASSERT_EQ(menus().popUps.size(), 2u);
    EXPECT_EQ(menus().popUps[1].location, (platform::Point{300, 940}));
    EXPECT_EQ(anchors, (std::vector<platform::Rect>{{120, 952, 1, 1}, {300, 940, 1, 1}}));
    EXPECT_TRUE(panels.visiblePanels().empty());
}

// Walks the four combinations of preference and existing item. Work is due only when the two
// disagree; when they agree, updateStatusItem must leave things alone, which the made and removed
// counts show.
TEST_F(StatusItemControllerTest, ThePreferenceMakesAndRemovesTheStatusItem) {
    auto controller = start();
    EXPECT_EQ(bar().itemsMade(), 0);
    EXPECT_EQ(controller->statusItemAppearance(), std::nullopt);

    // Off and none, on and none, on and one, off and one.
    preferences().setShowsStatusItem(true);
    sim().runUntilIdle();
    ASSERT_EQ(bar().items().size(), 1u);
    auto item = controller->statusItem;
    ASSERT_TRUE(item);
    EXPECT_EQ(item->length(), platform::status_item_length::square);
    EXPECT_TRUE(item->isVisible());
    // The item holds the controller's own menu object, so a click on it goes through the same
    // rebuild at opening.
    EXPECT_EQ(item->menu(), controller->menu);
    EXPECT_EQ(item->behavior(), platform::status_item_behavior::removalAllowed);
    ASSERT_TRUE(item->button()->image());
    EXPECT_EQ(item->button()->image()->accessibilityDescription(), "Pomodeck Revela");
    EXPECT_TRUE(controller->visibilityObservation);
    // The preference is on and the item exists: a second update must not make another, so the
    // count stays at 1.
    controller->updateStatusItem();
    EXPECT_EQ(bar().itemsMade(), 1);

    preferences().setShowsStatusItem(false);
    sim().runUntilIdle();
    EXPECT_TRUE(bar().items().empty());
    EXPECT_FALSE(controller->statusItem);
    EXPECT_FALSE(controller->visibilityObservation);
    // Now off with no item: the removal count must stay at 1.
    controller->updateStatusItem();
    EXPECT_EQ(bar().itemsRemoved(), 1);
    // Neither making nor removing the item echoed into the preference.
    EXPECT_FALSE(preferences().showsStatusItem());
}

TEST_F(StatusItemControllerTest, MakingTheItemDoesNotEchoBackIntoThePreference) {
    // The item is made at creation; the switch goes off before any task runs. An echo of the
    // item's visibility would turn it on again.
    preferences().setShowsStatusItem(true);
    store.commitItems({});
    // Made directly because start() would run the queues, and the switch has to go off before the
    // first task does.
    auto controller = StatusItemController::make(store);
    ASSERT_TRUE(controller->statusItem);
    preferences().setShowsStatusItem(false);
    sim().runUntilIdle();
    EXPECT_FALSE(preferences().showsStatusItem());
    EXPECT_FALSE(controller->statusItem);
    EXPECT_TRUE(bar().items().empty());
}

TEST_F(StatusItemControllerTest, DraggingTheItemOutTurnsThePreferenceOffAndOnMakesAFreshOne) {
    preferences().setShowsStatusItem(true);
    // Set before the controller makes its item, so the item's button has this appearance from the
    // start.
    bar().buttonAppearance = platform::Appearance{"Dark"};
    auto controller = start();
    // Holding on to the old item also keeps its address in use, so the comparison with the fresh
    // one below cannot match by accident.
    auto first = controller->statusItem;
    ASSERT_TRUE(first);
    EXPECT_EQ(controller->statusItemAppearance(), (platform::Appearance{"Dark"}));
    EXPECT_TRUE(bar().click(*first));
    EXPECT_EQ(menus().popUps.back().title, controller->menu->title());

    // Dragging out starts from the item's side: its loss turns the preference off, and the
    // controller then lets go of the item. Both are checked only after the queues have run.
    ASSERT_TRUE(bar().dragOut(*first));
    sim().runUntilIdle();
    EXPECT_FALSE(preferences().showsStatusItem());
    EXPECT_FALSE(controller->statusItem);
    EXPECT_TRUE(bar().items().empty());

    preferences().setShowsStatusItem(true);
    sim().runUntilIdle();
    ASSERT_TRUE(controller->statusItem);
    EXPECT_NE(controller->statusItem, first);
    EXPECT_EQ(bar().itemsMade(), 2);
}

// Covers both ways in: a simulated key press that goes through registration, and direct calls of
// the centre's onTrigger with a file or an item as target.
TEST_F(StatusItemControllerTest, HotKeysPerformItemsAndAlwaysOpenFiles) {
    auto file = make("Notes.txt");
    auto notes = fileMenuItem(file);
    notes.keyEquivalent = shortcut("k");
    auto controller = start({notes});
    ASSERT_TRUE(keys().press(40, hot_key::command));
    EXPECT_EQ(workspace().opened, (std::vector<platform::Url>{file}));

    // A file hot key opens the file, Command held or not; an item that is gone does nothing.
    auto& center = HotkeyCenter::shared();
    // Held Command makes a folder's menu row reveal instead of open. Hot keys must not follow
    // that, since Command is often part of the key itself.
    app().heldModifiers = modifier::command;
    center.onTrigger(HotkeyCenter::Target::file(file));
    // A random identifier matches no item in the store, so this trigger must be ignored.
    center.onTrigger(HotkeyCenter::Target::item(platform::Uuid::random()));
    // One opening from the key press and one from the file trigger; the unknown item added none.
    EXPECT_EQ(workspace().opened, (std::vector<platform::Url>{file, file}));
    EXPECT_TRUE(workspace().revealed.empty());
}

// The controller has to read the store when the layout changes. Had it kept the tree from
// start-up, only "Lock" would come back and the count would be 1, not 2.
TEST_F(StatusItemControllerTest, ALayoutChangeRegistersTheStoresCurrentItems) {
    auto lock = item(MenuItemKind::lockScreen, "Lock");
    lock.keyEquivalent = shortcut("k");
    auto controller = start({lock});
    ASSERT_EQ(keys().registered().size(), 1u);
    // The tree changes after start-up; then, behind the store's back, the centre forgets its
    // items. A layout change brings back those the store holds now.
    auto sleep = item(MenuItemKind::sleep, "Nap");
    sleep.keyEquivalent = shortcut("n");
    store.commitItems({lock, sleep});
    HotkeyCenter::shared().menuItems.clear();
    HotkeyCenter::shared().reload();
    // Must be empty here, or the two registrations below might be left over from the commit.
    ASSERT_TRUE(keys().registered().empty());
    model::keyboardLayoutDidChange();
    sim().runUntilIdle();
    EXPECT_EQ(keys().registered().size(), 2u);
    EXPECT_EQ(HotkeyCenter::shared().menuItems.size(), 2u);
}

// A depth above 0 starts a scan in the background and 0 starts none. Going back to 0 neither drops
// the hotkeys already found nor cancels a scan on its way.
TEST_F(StatusItemControllerTest, ThePrescanFollowsItsDepthAndKeepsEarlierResults) {
    fs::path items = temp.path() / "home/Library/Pomodeck Revela Items";
    fs::create_directories(items);
    // The key is written in the file's name: the scan reads [f6] from it, and the content does not
    // matter.
    std::ofstream((items / "Report-*[f6]*").string()).put('\n');
    auto& background = sim().backgroundQueue();
    // Looked at before the queues run: a scan that started would still be waiting.
    store.commitItems({});
    auto controller = StatusItemController::make(store);
    EXPECT_EQ(background.pendingCount(), 0u);
    sim().runUntilIdle();

    preferences().setHotkeyPrescanDepth(1);
    // Runs the main queue alone, so the scan that the preference change starts stays waiting in
    // the background queue and can be counted.
    sim().queue().runPending();
    EXPECT_EQ(background.pendingCount(), 1u);
    sim().runUntilIdle();
    EXPECT_EQ(HotkeyCenter::shared().fileHotkeys.size(), 1u);

    preferences().setHotkeyPrescanDepth(0);
    sim().queue().runPending();
    EXPECT_EQ(background.pendingCount(), 0u);
    EXPECT_EQ(HotkeyCenter::shared().fileHotkeys.size(), 1u);

    // Lowered while a scan runs: none starts in its place, so that scan's result still comes.
    fs::remove(items / "Report-*[f6]*");
    std::ofstream((items / "Summary-*[f8]*").string()).put('\n');
    preferences().setHotkeyPrescanDepth(1);
    sim().queue().runPending();
    preferences().setHotkeyPrescanDepth(0);
    sim().queue().runPending();
    // The one waiting is the scan started at depth 1. A second would mean that lowering the depth
    // had started its own.
    EXPECT_EQ(background.pendingCount(), 1u);
    sim().runUntilIdle();
    // Still one, not two: the late result replaces what was found in the same folder before, so
    // the removed Report file is gone from the map.
    ASSERT_EQ(HotkeyCenter::shared().fileHotkeys.size(), 1u);
    EXPECT_EQ(HotkeyCenter::shared().fileHotkeys.begin()->first.lastPathComponent(),
              "Summary-*[f8]*");
}

TEST_F(StatusItemControllerTest, AVolumeThatGoesGivesBackTheKeysOfItsFiles) {
    auto controller = start();
    auto stick = temp.mkdir("stick");
    auto report = temp.write("stick/Report-*[f6]*.txt", "x");
    KeyEquivalentSpec f6{KeyEquivalentSpec::Trigger::named("f6")};
    // Makes this F6 by itself, without Command.
    f6.noCommand = true;
    // Feeds the result in directly, as a scan would: the folder that was scanned, then each file
    // in it with its key. The prescan depth stays 0, so no real scan interferes.
    menu::FileHotkeys::shared().applyScanResults(
        {{platform::Url::fileURLWithPath(stick.string(), true),
          {{platform::Url::fileURLWithPath(report.string()), f6}}}});
    ASSERT_EQ(keys().registered().size(), 1u);

    // Posted as the volume is unmounted and its files go.
    fs::remove_all(stick);
    platform::workspaceNotificationCenter().post(platform::volumesDidChangeNotification);
    sim().runUntilIdle();
    EXPECT_TRUE(keys().registered().empty());
    EXPECT_TRUE(HotkeyCenter::shared().fileHotkeys.empty());
}

// The overlay can outlive the controller because others may share it. Its callbacks must then find
// nobody to call and do nothing.
TEST_F(StatusItemControllerTest, TheOverlayCallsBackIntoTheControllerWhileItLives) {
    preferences().setReplacesAppleMenu(true);
    sim().get<platform::sim::SimWindowServer>().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = start({item(MenuItemKind::lockScreen, "Lock")});
    // This second owner keeps the overlay alive after the controller is reset below.
    auto overlay = controller->appleMenuOverlay;
    ASSERT_TRUE(overlay);
    ASSERT_EQ(overlay->windows.size(), 1u);
    EXPECT_TRUE(sim().get<platform::sim::SimWindowSystem>().click({20, 970}));
    ASSERT_EQ(menus().popUps.size(), 1u);
    // The press was at (20, 970) but the menu opens at (0, 952), so the opening point is not the
    // pointer's position.
    EXPECT_EQ(menus().popUps[0].location, (platform::Point{0, 952}));

    controller.reset();
    // With the controller gone this must open nothing, so the count of menus stays at 1.
    overlay->showMenu({5, 5});
    EXPECT_EQ(overlay->menuBarAppearance(), std::nullopt);
    EXPECT_EQ(menus().popUps.size(), 1u);
}

// Order matters here: the highlight must be gone before the chosen row acts. An alert raised by
// the row would otherwise stand beside a logo that still looks pressed.
TEST_F(StatusItemControllerTest, TheLogosHighlightGoesWhenTheMenuClosesBeforeARowsAlert) {
    preferences().setReplacesAppleMenu(true);
    sim().get<platform::sim::SimWindowServer>().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = start({item(MenuItemKind::restart, "Restart")});
    auto& overlay = *controller->appleMenuOverlay->windows.at(0);
    // This answer makes the restart request fail, which is what brings up the alert.
    sim().get<platform::sim::SimLoginWindow>().answers.push_back(-1712);
    struct Seen {
        bool highlighted, highlightShown;
    };
    std::vector<Seen> whileOpen, atTheAlert;
    // Looks at both the overlay's pointer and the panels on screen, since a highlight could be
    // dropped from one and linger in the other.
    auto look = [&] {
        bool shown = false;
        for (auto* panel : sim().get<platform::sim::SimWindowSystem>().visiblePanels())
            shown = shown || dynamic_cast<shell::AppleMenuHighlightWindow*>(panel);
        return Seen{overlay.highlight != nullptr, shown};
    };
    menus().onPopUp = [&](SimMenuTracking& tracking) {
        whileOpen.push_back(look());
        ASSERT_TRUE(tracking.choose(tracking.row("Restart")));
    };
    // The app activates for the alert, so this hook samples the highlight at that moment, before
    // the alert has been dealt with.
    app().onActivate = [&] { atTheAlert.push_back(look()); };
    ASSERT_TRUE(sim().get<platform::sim::SimWindowSystem>().click({20, 970}));
    ASSERT_EQ(whileOpen.size(), 1u);
    EXPECT_TRUE(whileOpen[0].highlighted && whileOpen[0].highlightShown);
    ASSERT_EQ(atTheAlert.size(), 1u) << "the row's failure alert";
    EXPECT_FALSE(atTheAlert[0].highlighted);
    EXPECT_FALSE(atTheAlert[0].highlightShown);
    EXPECT_EQ(sim().get<platform::sim::SimAlertPresenter>().shown.size(), 1u);
    EXPECT_FALSE(overlay.highlight);

    // A menu dismissed without a choice takes the highlight too, and the next press shows it.
    menus().onPopUp = [&](SimMenuTracking& tracking) {
        whileOpen.push_back(look());
        // The second look comes after the dismissal but still inside the hook, so the highlight
        // must go with the closing itself, not after popUp returns.
        tracking.dismiss();
        whileOpen.push_back(look());
    };
    ASSERT_TRUE(sim().get<platform::sim::SimWindowSystem>().click({20, 970}));
    // One look from the first press and two from this one: index 1 is the open menu, index 2 the
    // dismissed one.
    ASSERT_EQ(whileOpen.size(), 3u);
    EXPECT_TRUE(whileOpen[1].highlighted && whileOpen[1].highlightShown);
    EXPECT_FALSE(whileOpen[2].highlighted || whileOpen[2].highlightShown);
}

// The modifier is read when the menu is built. Without Command the folder's row carries no action;
// with it the row gets one.
TEST_F(StatusItemControllerTest, CommandHeldAtTheOpeningMakesFolderRowsReveal) {
    auto controller = start({fileMenuItem(make("Projects/"))});
    for (bool command : {false, true}) {
        open(*controller->menu, command ? modifier::command : 0);
        // Fetched anew in each round, as every opening replaces the rows.
        auto& row = controller->menu->itemAtIndex(0);
        EXPECT_EQ(row->action().empty(), !command) << command;
    }
}

// The pointer over the logo builds the overlay menu ahead; the press that follows shows those
// rows, unless the tree, the keys that shape the menu or enough time changed in between.
TEST_F(StatusItemControllerTest, ThePointerOverTheLogoBuildsTheMenuForTheNextOpening) {
    preferences().setReplacesAppleMenu(true);
    sim().get<platform::sim::SimWindowServer>().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = start({item(MenuItemKind::lockScreen, "Lock")});
    auto& panels = sim().get<platform::sim::SimWindowSystem>();
    struct Case {
        std::string name;
        std::function<void()> between;
        // True when the press must show the very rows built under the pointer, false when it must
        // rebuild.
        bool builtAhead;
        std::vector<std::string> titles;
    };
    std::vector<std::string> footer = {"-", "Customize Pomodeck Revela…"};
    // Puts the footer after the rows, and after that the rows that only Option adds.
    auto with = [&](std::vector<std::string> rows, std::vector<std::string> more = {}) {
        rows.insert(rows.end(), footer.begin(), footer.end());
        rows.insert(rows.end(), more.begin(), more.end());
        return rows;
    };
    // The cases run in order on one store and one set of preferences, so each starts from what the
    // last left. The second commits "Sleep", which is why the later ones expect it; reordering
    // them breaks the titles.
    std::vector<Case> cases = {
        {"nothing", [] {}, true, with({"Lock"})},
        {"the tree changed", [&] { store.commitItems({item(MenuItemKind::sleep, "Sleep")}); },
         false, with({"Sleep"})},
        {"a preference the build read changed", [&] { preferences().setShowIcons(false); }, false,
         with({"Sleep"})},
        {"too long ago",
         [&] { sim().advance(StatusItemController::prebuiltMenuLife + std::chrono::seconds(1)); },
         false, with({"Sleep"})},
        {"Option pressed", [&] { app().heldModifiers = modifier::option; }, false,
         with({"Sleep"}, {"Check for Updates…", "Quit Pomodeck Revela"})},
    };
    for (auto& each : cases) {
        // Cleared before the pointer enters, so the build ahead is made with no modifier held.
        app().heldModifiers = 0;
        auto before = menus().prepared.size();
        ASSERT_TRUE(panels.pointerEnters({20, 970}));
        // A copy of the shared pointers, which keeps the rows alive; a rebuilt row can then never
        // reuse an old one's address and pass for it.
        auto builtAhead = controller->overlayMenu->items();
        // Coming over the logo again finds the menu ready.
        ASSERT_TRUE(panels.pointerEnters({22, 970}));
        // Two entries of the pointer, yet only one build.
        EXPECT_EQ(menus().prepared.size(), before + 1) << each.name;
        EXPECT_EQ(controller->overlayMenu->items(), builtAhead) << each.name;
        each.between();
        std::vector<std::shared_ptr<platform::MenuRow>> shown;
        std::vector<std::string> titles;
        menus().onPopUp = [&](SimMenuTracking& tracking) {
            shown = tracking.menu().items();
            titles = rowTitles(tracking.menu());
        };
        ASSERT_TRUE(panels.click({20, 970})) << each.name;
        // Compares row objects, not titles. After the icon preference changes, the titles read the
        // same as before, and only the identity of the rows tells a rebuild from a reuse.
        EXPECT_EQ(shown == builtAhead, each.builtAhead) << each.name;
        EXPECT_EQ(titles, each.titles) << each.name;
        // One opening at most: the next press builds anew.
        auto first = shown;
        ASSERT_TRUE(panels.click({20, 970}));
        EXPECT_NE(shown, first) << each.name;
        // The hook refers to locals of this round, so it is cleared before they go.
        menus().onPopUp = nullptr;
    }
}
