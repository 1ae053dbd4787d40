/*
 * Runs the actions of the menu editor on a small menu in a store and checks where items land, what
 * is selected and which submenus are open. A drop goes through dropItems: items already in the
 * menu are moved and the rest of that drop is ignored, while files and new items are inserted. A
 * file placeholder opens a chooser, and the chosen files go in when it is answered. Selection,
 * open submenus and the dragged item live in the tab's state, and the tab is built on one store,
 * so a test that opens another store also makes a new tab.
 */
#include <gtest/gtest.h>

#include "model/menu_tree.h"
#include "settings/menu_editor_tab.h"
#include "settings/menu_item_list.h"
#include "settings/settings_test.h"
#include "settings/submenu_drop_delegate.h"
#include "support/temp_dir.h"

using model::MenuEditorDrop;
using model::MenuInsertionPoint;
using model::MenuItem;
using model::MenuItemKind;
using platform::ModalResponse;
using platform::Url;
using platform::Uuid;
using settings::MenuEditorTab;

namespace {

class MenuEditorTabTest : public SettingsTest {
protected:
    // Builds the menu A, B, Tools (T1, T2), Empty, C. The items are kept as members so that tests
    // can name them by id after the store has taken them.
    MenuEditorTabTest() {
        a = item(MenuItemKind::sleep, "A");
        b = item(MenuItemKind::restart, "B");
        t1 = item(MenuItemKind::lockScreen, "T1");
        t2 = item(MenuItemKind::logOut, "T2");
        tools = submenu("Tools", {t1, t2});
        empty = submenu("Empty");
        c = item(MenuItemKind::shutdown, "C");
        openStore({a, b, tools, empty, c});
        // Comes after openStore() because the tab is built on the store that this call set up.
        tab = std::make_unique<MenuEditorTab>(store());
    }

    settings::MenuEditorActions actions() { return tab->actions(); }
    settings::MenuEditorState& state() { return tab->state(); }
    std::vector<std::string> topTitles() { return titles(store().items()); }
    // Dereferences the result of the lookup, so it is only for menus that still contain Tools.
    std::vector<std::string> toolsTitles() { return titles(store().findItem(tools.id)->children); }

    // Writes a real file into the temporary directory. Its name is what the tests later expect as
    // the title of the menu item.
    Url file(const std::string& name) {
        return Url::fileURLWithPath(dir.write(name, "x").string());
    }
    // A file item for which no location is given. Dropping one asks for a chooser instead of
    // inserting the item as it is.
    static MenuItem placeholder() { return MenuItem(MenuItemKind::fsObject); }

    TempDir dir;
    // The kinds given here are only starting values; the constructor replaces all seven items
    // before a test runs.
    MenuItem a{MenuItemKind::sleep}, b{MenuItemKind::sleep}, t1{MenuItemKind::sleep},
        t2{MenuItemKind::sleep}, tools{MenuItemKind::sleep}, empty{MenuItemKind::sleep},
        c{MenuItemKind::sleep};
    std::unique_ptr<MenuEditorTab> tab;
};

TEST_F(MenuEditorTabTest, StartsWithNothingSelectedOpenOrDragged) {
    EXPECT_FALSE(state().selection());
    EXPECT_TRUE(state().expanded().empty());
    EXPECT_FALSE(state().dragged());
    EXPECT_FALSE(state().dropTarget());
}

TEST_F(MenuEditorTabTest, ItemsOfTheMenuAreMovedAndNothingElseOfTheDropIsTaken) {
    struct Case {
        const char* name;
        std::vector<MenuEditorDrop> drops;
        MenuInsertionPoint point;
        std::vector<std::string> top;
        std::vector<std::string> inTools;
        Uuid selected;
    };
    MenuItem stranger = item(MenuItemKind::forceQuit, "New");
    // An index counts the gaps of the level as it was with the moved item still in it. Gap 3 of A,
    // B, Tools, Empty, C lies between Tools and Empty; once A is taken out that is position 2,
    // which gives B, Tools, A, Empty, C. A missing index means the end of the level, and a missing
    // parent means the top level. In the mixed drop only C is in the menu, so only C counts.
    std::vector<Case> cases{
        {"into a submenu's gap",
         {MenuEditorDrop::item(b)},
         {tools.id, 1},
         {"A", "Tools", "Empty", "C"},
         {"T1", "B", "T2"},
         b.id},
        {"to the end of the top level",
         {MenuEditorDrop::item(a)},
         {std::nullopt, std::nullopt},
         {"B", "Tools", "Empty", "C", "A"},
         {"T1", "T2"},
         a.id},
        {"a gap as the level looked with the moved item in it",
         {MenuEditorDrop::item(a)},
         {std::nullopt, 3},
         {"B", "Tools", "A", "Empty", "C"},
         {"T1", "T2"},
         a.id},
        {"a mixed drop only moves",
         {MenuEditorDrop::file(file("report.txt")), MenuEditorDrop::item(stranger),
          MenuEditorDrop::item(c), MenuEditorDrop::item(placeholder())},
         {std::nullopt, 0},
         {"C", "A", "B", "Tools", "Empty"},
         {"T1", "T2"},
         c.id},
        {"a submenu onto its own middle changes nothing",
         {MenuEditorDrop::item(tools)},
         {tools.id, std::nullopt},
         {"A", "B", "Tools", "Empty", "C"},
         {"T1", "T2"},
         tools.id},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        openStore({a, b, tools, empty, c});
        tab = std::make_unique<MenuEditorTab>(store());
        // Set in each case, so that finding it cleared afterwards says something about the drop.
        state().setDragged(b);
        actions().dropItems(test.drops, test.point);
        EXPECT_EQ(topTitles(), test.top);
        EXPECT_EQ(toolsTitles(), test.inTools);
        EXPECT_EQ(state().selection(), test.selected);
        // Tools is open exactly when the drop went into it; a drop on the top level opens nothing
        // there.
        EXPECT_EQ(state().expanded().contains(tools.id), test.point.parent == tools.id);
        EXPECT_FALSE(state().dragged());
        // Holds for the mixed drop too: its placeholder opens no chooser, because the drop also
        // contains an item to move.
        EXPECT_EQ(panels().shown.size(), 0u);
    }
}

TEST_F(MenuEditorTabTest, FilesAndNewItemsAreInsertedInTheDropsOrder) {
    auto report = file("Report.txt");
    auto notes = file("Notes.txt");
    MenuItem fresh = item(MenuItemKind::forceQuit, "New");
    // From gap 1 the three entries take positions 1, 2 and 3 in the order of the drop, and T2
    // moves on to position 4.
    actions().dropItems(
        {MenuEditorDrop::file(report), MenuEditorDrop::item(fresh), MenuEditorDrop::file(notes)},
        {tools.id, 1});
    EXPECT_EQ(toolsTitles(),
              (std::vector<std::string>{"T1", "Report.txt", "New", "Notes.txt", "T2"}));
    const auto& children = store().findItem(tools.id)->children;
    EXPECT_EQ(children[1].kind, MenuItemKind::fsObject);
    ASSERT_TRUE(children[1].location);
    EXPECT_EQ(children[1].location->path, report.path());
    EXPECT_EQ(children[1].location->displayName, "Report.txt");
    // A new item keeps its id when inserted. Only the copy of an item that is already in the menu
    // is given another one, as a later test shows.
    EXPECT_EQ(children[2].id, fresh.id);
    // Of several inserted items, the last is the one selected.
    EXPECT_EQ(state().selection(), children[3].id);
    EXPECT_TRUE(state().expanded().contains(tools.id));
}

TEST_F(MenuEditorTabTest, AnEmptyLevelTakesDropsAtItsStart) {
    auto one = file("one.txt");
    auto two = file("two.txt");
    struct Case {
        const char* name;
        std::vector<MenuItem> menu;
        MenuInsertionPoint point;
    };
    std::vector<Case> cases{
        {"an empty menu", {}, {std::nullopt, 0}},
        {"an empty submenu", {a, empty}, {empty.id, 0}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        openStore(test.menu);
        tab = std::make_unique<MenuEditorTab>(store());
        settings::MenuItemList list{actions()};
        // The row for the empty top level comes from the list itself; the one for an empty submenu
        // is built here with the point inside that submenu.
        auto row =
            test.point.parent ? settings::EmptyListRow{actions(), test.point} : list.emptyRow();
        // Only an empty menu has no top level to show. The menu with the empty submenu still has
        // one.
        EXPECT_EQ(list.topLevel().has_value(), !test.menu.empty());
        EXPECT_EQ(row.point, test.point);
        row.dropOnPlaceholder({MenuEditorDrop::file(one), MenuEditorDrop::file(two)});
        auto level = store().childrenOf(test.point.parent);
        ASSERT_EQ(level.size(), 2u);
        EXPECT_EQ(level[0].displayTitle(), "one.txt");
        EXPECT_EQ(level[1].displayTitle(), "two.txt");
        EXPECT_EQ(state().selection(), level[1].id);
    }
}

TEST_F(MenuEditorTabTest, AFilePlaceholderAsksForFilesAndInsertsThemAfterTheDropsOwnItems) {
    // If chooses is false the chooser is cancelled. The last field is the content of Tools after
    // the answer.
    struct Case {
        const char* name;
        std::vector<MenuEditorDrop> drops;
        MenuInsertionPoint point;
        bool chooses;
        std::vector<std::string> inTools;
    };
    MenuItem fresh = item(MenuItemKind::forceQuit, "New");
    // Other items of the drop go in at once and the chosen files follow them, wherever the
    // placeholder stood. With New dropped at gap 1, New takes position 1 and the files start at 2.
    // At the end of a level New also comes first, although the placeholder was dropped ahead of
    // it. Two placeholders still give one set of files.
    std::vector<Case> cases{
        {"a lone placeholder, three files",
         {MenuEditorDrop::item(placeholder())},
         {tools.id, 1},
         true,
         {"T1", "1.txt", "2.txt", "3.txt", "T2"}},
        {"a lone placeholder, cancelled",
         {MenuEditorDrop::item(placeholder())},
         {tools.id, 1},
         false,
         {"T1", "T2"}},
        {"after an item of the same drop",
         {MenuEditorDrop::item(fresh), MenuEditorDrop::item(placeholder())},
         {tools.id, 1},
         true,
         {"T1", "New", "1.txt", "2.txt", "3.txt", "T2"}},
        {"at the end of a level",
         {MenuEditorDrop::item(placeholder()), MenuEditorDrop::item(fresh)},
         {tools.id, std::nullopt},
         true,
         {"T1", "T2", "New", "1.txt", "2.txt", "3.txt"}},
        {"two placeholders open one chooser",
         {MenuEditorDrop::item(placeholder()), MenuEditorDrop::item(placeholder())},
         {tools.id, 0},
         true,
         {"1.txt", "2.txt", "3.txt", "T1", "T2"}},
    };
    std::vector<Url> chosen{file("1.txt"), file("2.txt"), file("3.txt")};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        openStore({a, b, tools, empty, c});
        tab = std::make_unique<MenuEditorTab>(store());
        // The list of panels is carried over from one pass to the next, so it is emptied here to
        // let the count below speak for this case alone.
        panels().shown.clear();
        state().setSelection(a.id);
        state().setDragged(placeholder());
        actions().dropItems(test.drops, test.point);
        ASSERT_EQ(panels().shown.size(), 1u);
        const auto& panel = panels().shown[0].panel;
        EXPECT_TRUE(panel.canChooseFiles && panel.canChooseDirectories);
        EXPECT_TRUE(panel.allowsMultipleSelection);
        EXPECT_FALSE(panel.treatsFilePackagesAsDirectories);
        EXPECT_EQ(panel.message, "Choose a file or folder to add to the menu.");
        EXPECT_EQ(panel.prompt, "Add");
        bool insertedFirst = test.drops.size() > 1 && test.drops[0].menuItem();
        // Taken after the drop but before the answer, since cancelling has to leave the selection
        // and the dragged item as they are at this point.
        auto selectionBefore = state().selection();
        auto draggedBefore = state().dragged().has_value();
        panels().answer({test.chooses ? ModalResponse::ok : ModalResponse::cancel,
                         test.chooses ? chosen : std::vector<Url>{}});
        EXPECT_EQ(toolsTitles(), test.inTools);
        if (test.chooses) {
            const auto& children = store().findItem(tools.id)->children;
            // Looked up by title because the position of the last chosen file differs between the
            // cases.
            auto third = std::find_if(children.begin(), children.end(), [](const MenuItem& i) {
                return i.displayTitle() == "3.txt";
            });
            ASSERT_NE(third, children.end());
            EXPECT_EQ(state().selection(), third->id);
            EXPECT_FALSE(state().dragged());
            EXPECT_TRUE(state().expanded().contains(tools.id));
        } else {
            EXPECT_EQ(state().selection(), selectionBefore);
            EXPECT_EQ(state().dragged().has_value(), draggedBefore || insertedFirst);
        }
    }
}

TEST_F(MenuEditorTabTest, TheChooserStandsAloneWithoutAWindow) {
    // Without a window there is nothing to attach a sheet to, so the chooser opens by itself and
    // the application is activated once.
    panels().hasWindow = false;
    actions().dropItems({MenuEditorDrop::item(placeholder())}, {std::nullopt, 0});
    ASSERT_EQ(panels().shown.size(), 1u);
    EXPECT_FALSE(panels().shown[0].asSheet);
    EXPECT_EQ(panels().activations, 1);
}

TEST_F(MenuEditorTabTest, AChooserAnsweredAfterOtherEditsUsesThePointOfItsDrop) {
    // The chooser stays open while the menu changes. The drop remembered gap 1 of Tools; once T2
    // has left, only T1 is there, and gap 1 is now the end of the level.
    actions().dropItems({MenuEditorDrop::item(placeholder())}, {tools.id, 1});
    actions().dropItems({MenuEditorDrop::item(t2)}, {std::nullopt, 0});
    panels().answer({ModalResponse::ok, {file("late.txt")}});
    EXPECT_EQ(toolsTitles(), (std::vector<std::string>{"T1", "late.txt"}));
    EXPECT_EQ(topTitles().front(), "T2");
}

TEST_F(MenuEditorTabTest, AnEmptyDropDoesNothing) {
    // Selection and dragged item are set first, so that the checks can show them untouched. An
    // empty drop does not even end the drag.
    state().setSelection(a.id);
    state().setDragged(a);
    actions().dropItems({}, {tools.id, 0});
    EXPECT_EQ(topTitles(), (std::vector<std::string>{"A", "B", "Tools", "Empty", "C"}));
    EXPECT_EQ(state().selection(), a.id);
    EXPECT_TRUE(state().dragged());
    EXPECT_FALSE(state().expanded().contains(tools.id));
}

TEST_F(MenuEditorTabTest, RefusedEditsStillReveal) {
    // A move into the moved item itself: the store changes nothing.
    actions().dropItems({MenuEditorDrop::item(tools)}, {tools.id, 0});
    EXPECT_EQ(topTitles(), (std::vector<std::string>{"A", "B", "Tools", "Empty", "C"}));
    // The refused move is treated like one that worked as far as the view goes: the item is
    // selected and the target is opened.
    EXPECT_EQ(state().selection(), tools.id);
    EXPECT_TRUE(state().expanded().contains(tools.id));

    // An insertion under a parent the store does not find selects what the store inserted: none.
    auto gone = Uuid::random();
    actions().addItems({item(MenuItemKind::sleep, "Lost")}, {gone, 0});
    EXPECT_EQ(topTitles().size(), 5u);
    // The first half left Tools selected, so the failed insertion clears a selection that was
    // there. The unknown parent is still added to the open submenus.
    EXPECT_FALSE(state().selection());
    EXPECT_TRUE(state().expanded().contains(gone));
}

TEST_F(MenuEditorTabTest, AddItemsSelectsTheIdsTheStoreGave) {
    // A copy of an item already in the menu gets a new id in the store.
    actions().addItems({a}, {std::nullopt, 0});
    auto first = store().items().front();
    // The store held a under its own id already, and ids in it stay unique. Selecting a.id would
    // therefore point at the old item and not at the copy just added.
    EXPECT_NE(first.id, a.id);
    EXPECT_EQ(state().selection(), first.id);
    // With nothing to add, neither the selection nor the open submenus change, even though the
    // point names a parent.
    actions().addItems({}, {tools.id, 0});
    EXPECT_EQ(state().selection(), first.id);
    EXPECT_FALSE(state().expanded().contains(tools.id));
}

TEST_F(MenuEditorTabTest, DeletingTheSelectionSelectsANeighbour) {
    // The count is that of the top level only, so deleting T2 inside Tools leaves it at 5.
    struct Case {
        const char* name;
        std::optional<Uuid> selected;
        std::optional<Uuid> after;
        std::size_t count;
    };
    // The row that follows is preferred: deleting B selects Tools. With none after it, the one
    // before is taken, so T2 gives way to T1. An id that the menu does not hold deletes nothing,
    // but the selection is cleared.
    std::vector<Case> cases{
        {"nothing selected", std::nullopt, std::nullopt, 5},
        {"a middle row", b.id, tools.id, 4},
        {"the last row of a level", t2.id, t1.id, 5},
        {"an id the menu no longer holds", Uuid::random(), std::nullopt, 5},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        openStore({a, b, tools, empty, c});
        tab = std::make_unique<MenuEditorTab>(store());
        state().setSelection(test.selected);
        // Opened beforehand to show that deleting does not close or open anything.
        state().setExpanded({tools.id});
        settings::MenuItemList{actions()}.deleteCommand();
        EXPECT_EQ(state().selection(), test.after);
        EXPECT_EQ(store().items().size(), test.count);
        EXPECT_EQ(state().expanded(), model::ItemIDSet{tools.id});
    }
    openStore({submenu("Only", {a})});
    tab = std::make_unique<MenuEditorTab>(store());
    state().setSelection(a.id);
    // A was the only child, so there is no neighbour on its level. The selection becomes empty and
    // does not move up to the parent.
    actions().deleteSelection();
    EXPECT_FALSE(state().selection());
    EXPECT_TRUE(store().items().front().children.empty());
}

TEST_F(MenuEditorTabTest, TheExpandedBindingOpensAndClosesOneSubmenu) {
    // The binding holds no copy: the same object answers false here and true further down, after
    // the state has changed.
    auto binding = actions().isExpandedBinding(tools.id);
    EXPECT_FALSE(binding.get());
    binding.set(true);
    actions().isExpandedBinding(empty.id).set(true);
    EXPECT_TRUE(binding.get());
    // Closing Tools takes only its own id out of the set, so the other submenu stays open.
    binding.set(false);
    EXPECT_EQ(state().expanded(), model::ItemIDSet{empty.id});
}

TEST_F(MenuEditorTabTest, ADragThatEndedIsNotTakenForALaterDropOnASubmenuRow) {
    settings::MenuEditorEntry entry{actions(), store().findItem(a.id)};
    settings::SubmenuDropDelegate zone{actions(), tools.id};
    // Asking for the payload is what marks a as the dragged item. The drop zone relies on that
    // mark, so it accepts a drop from here on.
    entry.itemDragPayload();
    EXPECT_TRUE(zone.validateDrop());
    // The drag is released outside the outline.
    actions().endDrag();
    EXPECT_FALSE(zone.validateDrop());
    // With no drag under way, entering the row marks no drop target and performing the drop is
    // refused, so a stays where it was.
    zone.dropEntered();
    EXPECT_FALSE(zone.performDrop());
    EXPECT_FALSE(state().dropTarget());
    EXPECT_EQ(toolsTitles(), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_EQ(topTitles().front(), "A");
}

} // namespace
