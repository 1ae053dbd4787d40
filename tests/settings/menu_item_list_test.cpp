/*
 * Tests what rows of the menu editor's list show and what drags and drops do to the store behind
 * them, with no widget involved. A test builds items and passes them to open, which commits them
 * to a fresh store and puts a tab over it; entries and rows are then looked up by item id. Each
 * lookup reads the store again, so a test that changes the store asks for the row anew. Drag,
 * highlight, expansion and selection live in the tab's state, which the entries and drop zones of
 * a test share. The last two tests need no tab: they cover the decoding of transferred items and
 * the mapping of a pointer position to a drop target.
 */
#include <gtest/gtest.h>

#include "model/menu_editor_drop.h"
#include "platform/input/hot_keys.h"
#include "platform/sim/sim_hot_keys.h"
#include "platform/sim/sim_keyboard_input.h"
#include "settings/menu_item_list.h"
#include "settings/outline_drop_target.h"
#include "settings/settings_test.h"
#include "support/temp_dir.h"

using model::KeyEquivalentSpec;
using model::MenuEditorDrop;
using model::MenuItem;
using model::MenuItemKind;
using platform::TransferItem;
using platform::Url;
using platform::Uuid;
using settings::MenuEditorEntry;
using settings::MenuEditorTab;
using settings::OutlineDropTarget;
using settings::OutlineRowPlace;
using Reason = model::HotkeyCenter::Conflict::Reason;

namespace {

// size() counts bytes, not characters, so the one-byte "s" becomes a character trigger, while "f5"
// and the UTF-8 "ß" go through named. Super is not set here; it comes with a default spec, as the
// expected "Super+S" shows.
KeyEquivalentSpec shortcut(const char* key, bool option = false) {
    KeyEquivalentSpec spec;
    spec.trigger = std::string_view(key).size() > 1 ? KeyEquivalentSpec::Trigger::named(key)
                                                    : KeyEquivalentSpec::Trigger::character(key);
    spec.option = option;
    return spec;
}

// open must run before entryFor or rowFor, since both need the tab and the store. The tab belongs
// to this class and the store to the base, so the tab is destroyed first.
class MenuItemListTest : public SettingsTest {
protected:
    MenuEditorEntry entryFor(const Uuid& id) { return {tab->actions(), store().findItem(id)}; }
    settings::MenuEditorRow rowFor(const Uuid& id) { return entryFor(id).makeRow(); }
    void open(std::vector<MenuItem> items) {
        openStore(std::move(items));
        tab = std::make_unique<MenuEditorTab>(store());
    }

    TempDir dir;
    std::unique_ptr<MenuEditorTab> tab;
};

TEST_F(MenuItemListTest, ARowShowsItsShortcutAndWhyItWasNotRegistered) {
    // Super+S is held elsewhere, Alt+Super+S is taken twice, Super+ß has no key on the US layout.
    sim().get<platform::sim::SimHotKeys>().refuse(1, platform::hot_key_modifier::command);
    auto held = item(MenuItemKind::sleep, "Held");
    held.keyEquivalent = shortcut("s");
    auto first = item(MenuItemKind::sleep, "First");
    first.keyEquivalent = shortcut("s", true);
    auto second = item(MenuItemKind::sleep, "Second");
    second.keyEquivalent = shortcut("s", true);
    auto keyless = item(MenuItemKind::sleep, "Keyless");
    keyless.keyEquivalent = shortcut("ß");
    auto plain = item(MenuItemKind::sleep, "Plain");
    auto working = item(MenuItemKind::sleep, "Working");
    working.keyEquivalent = shortcut("f5");
    // Committing registers the shortcuts, so the refusal set up above has to be in place by now.
    // Order matters too: First comes before Second and gets Alt+Super+S, which leaves Second with
    // the conflict.
    open({held, first, second, keyless, plain, working});

    // An empty reason means that the row must carry no conflict mark at all.
    struct Case {
        const MenuItem* item;
        std::optional<std::string> shortcut;
        std::optional<Reason> reason;
        std::optional<std::string> help;
    };
    // A combination refused by the system and one taken by another item of this menu give the same
    // help text; only the reason tells them apart.
    const std::string other = "Another app already uses this combination.";
    // The shortcut is shown even when it could not be registered. Keyless reads "Super+SS" because
    // the key is shown in upper case, and the capital form of ß is SS.
    std::vector<Case> cases{
        {&held, "Super+S", Reason::refused, other},
        {&first, "Alt+Super+S", std::nullopt, std::nullopt},
        {&second, "Alt+Super+S", Reason::taken, other},
        {&keyless, "Super+SS", Reason::noKey,
         "No key types this shortcut on the current keyboard layout."},
        {&plain, std::nullopt, std::nullopt, std::nullopt},
        {&working, "Super+F5", std::nullopt, std::nullopt},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.item->displayTitle());
        auto row = rowFor(test.item->id);
        EXPECT_EQ(row.shortcutText(), test.shortcut);
        EXPECT_EQ(row.hasConflict, test.reason.has_value());
        EXPECT_EQ(row.conflictReason, test.reason);
        // Help is absent for a row without a conflict, so its text is wrapped in an optional to
        // compare both cases in one line.
        auto help = row.shortcutHelp();
        EXPECT_EQ(help ? std::optional<std::string>(help->text) : std::nullopt, test.help);
        if (help) {
            EXPECT_TRUE(help->localizable);
        }
    }
}

TEST_F(MenuItemListTest, ConflictMarksFollowEachCommit) {
    auto one = item(MenuItemKind::sleep, "One");
    open({one});
    // Nothing refuses Super+S yet, so this registration succeeds and the row stays unmarked.
    store().setKeyEquivalent(one.id, shortcut("s"));
    EXPECT_FALSE(rowFor(one.id).hasConflict);
    sim().get<platform::sim::SimHotKeys>().refuse(1, platform::hot_key_modifier::command);
    // Commits the same items again. The menu does not change, but the shortcuts are registered
    // anew and now meet the refusal.
    store().commitItems(store().items());
    EXPECT_TRUE(rowFor(one.id).hasConflict);
    store().setKeyEquivalent(one.id, std::nullopt);
    EXPECT_FALSE(rowFor(one.id).hasConflict);
}

TEST_F(MenuItemListTest, ARowShowsAMissingFileAndAKindThatNoLongerActs) {
    auto missing = item(MenuItemKind::fsObject, "Gone");
    // The path lies in the test's own folder and nothing is ever written there, so the location
    // cannot resolve.
    missing.location =
        model::ItemLocation::forFileURL(Url::fileURLWithPath((dir.path() / "gone.txt").string()));
    auto present = item(MenuItemKind::fsObject, "Here");
    present.location =
        model::ItemLocation::forFileURL(Url::fileURLWithPath(dir.write("here.txt", "x").string()));
    auto oldKind = item(MenuItemKind::openWith, "Open With");
    auto unknown = item(MenuItemKind::unknownKind("Bogus"), "Bogus");
    auto last = item(MenuItemKind::dockPosRight, "Dock Right");
    open({missing, present, oldKind, unknown, last});

    EXPECT_TRUE(rowFor(missing.id).isUnresolved);
    EXPECT_FALSE(rowFor(present.id).isUnresolved);
    EXPECT_EQ(settings::MenuEditorRow::unresolvedHelp().text,
              "This item points at a file that no longer exists.");
    // A dimmed title and an explanation go together here: the two kinds that no longer act have
    // both, the working kinds neither.
    struct Case {
        const MenuItem* item;
        bool dimmed;
        bool explained;
    };
    for (const auto& test : std::vector<Case>{{&present, false, false},
                                              {&last, false, false},
                                              {&oldKind, true, true},
                                              {&unknown, true, true}}) {
        SCOPED_TRACE(test.item->displayTitle());
        auto row = rowFor(test.item->id);
        EXPECT_EQ(row.isTitleDimmed(), test.dimmed);
        EXPECT_EQ(row.unsupportedExplanation().has_value(), test.explained);
        if (test.explained) {
            // The row must pass on the explanation of the item's kind word for word, whichever
            // kind it is.
            EXPECT_EQ(row.unsupportedExplanation(), test.item->kind.unsupportedExplanation());
        }
    }
}

TEST_F(MenuItemListTest, ASeparatorRowIsOnlyADividerEvenWithAShortcut) {
    auto separator = item(MenuItemKind::separator);
    separator.keyEquivalent = shortcut("k");
    open({separator});
    auto row = rowFor(separator.id);
    EXPECT_TRUE(row.isSeparator());
    EXPECT_FALSE(entryFor(separator.id).isDisclosure());
}

TEST_F(MenuItemListTest, SubmenusAndItemsWithChildrenAreDisclosureEntries) {
    auto tools = submenu("Tools");
    // Not a submenu by kind; its one child alone makes it a disclosure entry.
    auto parentOfOldKind = item(MenuItemKind::sleep, "Sleep", {item(MenuItemKind::restart)});
    auto plain = item(MenuItemKind::sleep, "Plain");
    open({tools, parentOfOldKind, plain});
    EXPECT_TRUE(entryFor(tools.id).isDisclosure());
    // An empty submenu offers index 0 of itself as the place for a first item. An item that
    // already has children offers no such point.
    EXPECT_EQ(entryFor(tools.id).emptyContentPoint(), (model::MenuInsertionPoint{tools.id, 0}));
    EXPECT_TRUE(entryFor(parentOfOldKind.id).isDisclosure());
    EXPECT_FALSE(entryFor(parentOfOldKind.id).emptyContentPoint());
    EXPECT_FALSE(entryFor(plain.id).isDisclosure());

    // An in-application drag dropped on the middle of the row goes to the end of its children.
    entryFor(plain.id).itemDragPayload();
    // The payload request above recorded Plain as the dragged item, and performDrop takes what it
    // moves from that record.
    auto zone = entryFor(parentOfOldKind.id).submenuDropZone();
    zone.dropEntered();
    // The entry is made afresh and still sees the highlight, because the drop target is kept in
    // the tab's state and not in the entry or zone.
    EXPECT_TRUE(entryFor(parentOfOldKind.id).showsDropHighlight());
    EXPECT_FALSE(entryFor(plain.id).showsDropHighlight());
    EXPECT_TRUE(zone.performDrop());
    EXPECT_FALSE(tab->state().dropTarget());
    // Looked up after the drop, so it shows the level as the move left it: Restart at 0 and Plain
    // appended at 1.
    const auto& children = store().findItem(parentOfOldKind.id)->children;
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[1].id, plain.id);
    // The receiving item is opened and the moved one selected, so the result of the drop is in
    // view.
    EXPECT_TRUE(tab->state().expanded().contains(parentOfOldKind.id));
    EXPECT_EQ(tab->state().selection(), plain.id);
}

TEST_F(MenuItemListTest, TheDropZoneTracksOnlyItsOwnSubmenu) {
    auto one = submenu("One");
    auto two = submenu("Two");
    open({one, two});
    auto first = entryFor(one.id).submenuDropZone();
    auto second = entryFor(two.id).submenuDropZone();
    EXPECT_FALSE(first.validateDrop());
    first.dropEntered();
    second.dropEntered();
    // The pointer enters Two before One hears that it left. The target is Two by then, so One's
    // late exit must not clear it; only Two's own exit does.
    first.dropExited();
    EXPECT_EQ(tab->state().dropTarget(), two.id);
    second.dropExited();
    EXPECT_FALSE(tab->state().dropTarget());
    // Files from elsewhere: no drag of the editor's own is recorded, so the middle refuses.
    EXPECT_FALSE(second.performDrop());
}

TEST_F(MenuItemListTest, ADragStartRecordsTheItemAndShowsItsTitle) {
    auto tools = submenu("Tools", {item(MenuItemKind::sleep)});
    open({tools});
    auto entry = entryFor(tools.id);
    auto payload = entry.itemDragPayload();
    // Compared as whole items, so the child under Tools has to travel with it.
    EXPECT_EQ(payload, tools);
    EXPECT_EQ(tab->state().dragged(), tools);
    EXPECT_EQ(entry.itemDragPreview(), "Tools");
}

TEST_F(MenuItemListTest, ABranchDropsIntoTheGapOfItsLevel) {
    auto a = item(MenuItemKind::sleep, "A");
    auto tools = submenu("Tools", {item(MenuItemKind::restart, "T")});
    open({a, tools});
    settings::MenuBranch branch{tab->actions(), tools.id, store().findItem(tools.id)->children};
    // Tools holds only T, so index 1 is the gap after it and the level becomes T, A.
    branch.dropAtIndex({MenuEditorDrop::item(a)}, 1);
    EXPECT_EQ(titles(store().findItem(tools.id)->children), (std::vector<std::string>{"T", "A"}));
    EXPECT_EQ(settings::EmptyListRow::placeholderText().text, "Drop items here");
}

TEST_F(MenuItemListTest, DropValuesLeaveOutWhatDoesNotDecode) {
    auto file = Url::fileURLWithPath(dir.write("a.txt", "x").string());
    auto good = item(MenuItemKind::sleep, "Good");
    TransferItem web;
    web.setURL(*Url::parse("https://example.org/"));
    TransferItem broken;
    // The content type is the right one but the data is not valid JSON, so the item is dropped at
    // decoding and not by its type.
    broken.setData(model::menuItemContentType(), "{not json");
    TransferItem fileItem;
    fileItem.setURL(file);
    TransferItem text;
    text.setData({"", "text/plain"}, "hello");
    // Five values go in and two come out, in their original order: the menu item, then the file.
    // The web URL, the broken data and the plain text are skipped without stopping the rest.
    auto drops = settings::dropValues(
        {web, broken, *model::menuItemTransferRepresentation(good), text, fileItem});
    ASSERT_EQ(drops.size(), 2u);
    ASSERT_TRUE(drops[0].draggedItem());
    EXPECT_EQ(*drops[0].draggedItem(), good);
    ASSERT_TRUE(drops[1].fileURL());
    EXPECT_EQ(*drops[1].fileURL(), file);
}

TEST(OutlineDropTarget, BandsAreGapsAndTheMiddleIsTheSubmenusOrTheNearerGap) {
    using Kind = OutlineDropTarget::Kind;
    auto parent = Uuid::random();
    auto id = Uuid::random();
    // Places a row at index 3 of its parent. The two flags say whether it is a submenu and whether
    // that submenu is open.
    OutlineRowPlace plain{parent, 3, id, false, false, std::nullopt};
    OutlineRowPlace closed{parent, 3, id, true, false, std::nullopt};
    OutlineRowPlace open{parent, 3, id, true, true, std::nullopt};
    // The row of an empty level stands for no item, so it has no id and carries the insertion
    // point of its level instead.
    OutlineRowPlace empty{parent, 0, std::nullopt, false, false, model::MenuInsertionPoint{id, 0}};
    struct Case {
        const char* name;
        OutlineRowPlace row;
        double y;
        OutlineDropTarget target;
    };
    // With a height of 24, y 2 lies in the top band and gives the gap at 3; y 22 lies in the
    // bottom band and gives the gap at 4. Below an open submenu comes its first child, so there y
    // 22 means index 0 inside it. A plain row has no middle of its own and splits at 12: y 11
    // gives 3 and y 13 gives 4. Dropping on a submenu's middle names no index, and only that
    // target carries an id to highlight.
    std::vector<Case> cases{
        {"top band", closed, 2, {Kind::gap, {parent, 3}, std::nullopt}},
        {"bottom band", closed, 22, {Kind::gap, {parent, 4}, std::nullopt}},
        {"bottom band of an open submenu", open, 22, {Kind::gap, {id, 0}, std::nullopt}},
        {"middle of a submenu", closed, 6, {Kind::submenu, {id, std::nullopt}, id}},
        {"middle of an open submenu", open, 18, {Kind::submenu, {id, std::nullopt}, id}},
        {"upper middle of a row", plain, 11, {Kind::gap, {parent, 3}, std::nullopt}},
        {"lower middle of a row", plain, 13, {Kind::gap, {parent, 4}, std::nullopt}},
        {"an empty level's row", empty, 12, {Kind::placeholder, {id, 0}, std::nullopt}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(settings::outlineDropTarget(test.row, test.y, 24), test.target);
    }
}

} // namespace
