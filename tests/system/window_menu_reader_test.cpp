/*
 * Checks how the rows for an application's open windows are found in its menu bar, using a
 * simulated accessibility tree. The first tests cover the pure rules: matching a title against a
 * shortened one, and picking rows from menu items reduced to three fields. The fixture tests then
 * build menus and read them through readWindowRows, which finds the menu and turns the chosen
 * items into rows with their tabs. The last group repeats this with action names switched off,
 * where the caller's window titles have to identify both menu and rows.
 */
#include <gtest/gtest.h>

#include "support/sim_test.h"
#include "system/ax_tree.h"
#include "system/window_menu_reader.h"

using bridges::WindowMenuReader;
using platform::isSameElement;
using MenuRow = WindowMenuReader::MenuRow;

namespace {

class WindowMenuReaderTest : public SimTest {
protected:
    AXTree tree{sim().get<platform::sim::SimAccessibility>(), 42};

    std::vector<std::string> rowTitles() {
        std::vector<std::string> titles;
        for (auto& row : WindowMenuReader::readWindowRows(tree.app()))
            titles.push_back(row.title);
        return titles;
    }
};

TEST(WindowMenuReaderEllipsis, MatchesAcrossTheFirstEllipsisOnly) {
    struct Case {
        std::string s, t;
        bool matches;
    };
    // The shortened title is split at its first ellipsis, and the other title must start with the
    // left part and end with the right one. For "a…b…c" these are "a" and "b…c", so "a123b…c"
    // matches and "a123b456c" does not. Both parts must hold text, which rules out "…notes" and
    // "Report…". Composed and decomposed accents compare as equal.
    for (auto& c : std::vector<Case>{
             {"Report…notes", "Report 2024 notes", true},
             {"Report…notes", "Report notes", true},
             {"Report…notes", "Report…notes", true},
             {"Report…notes", "Reportnotes", false}, // shorter than the shortened title
             {"Report…notes", "Report 2024 draft", false},
             {"…notes", "Report notes", false},
             {"Report…", "Report notes", false},
             {"a…b…c", "a123b…c", true},
             {"a…b…c", "a123b456c", false},
             {"Report", "Report 2024", false},
             {"Café…ü", "Cafe\u0301 au lait \u00fc", true},
         })
        EXPECT_EQ(WindowMenuReader::ellipsisMatch(c.s, c.t), c.matches) << c.s << " / " << c.t;
    // Here the shortened title comes second, the reverse of ellipsisMatch's arguments.
    EXPECT_TRUE(WindowMenuReader::titlesMatch("Report 2024 notes", "Report…notes"));
    EXPECT_TRUE(WindowMenuReader::titlesMatch("Caf\u00e9", "Cafe\u0301"));
    EXPECT_FALSE(WindowMenuReader::titlesMatch("Report", "Notes"));
    // Equal titles match without the ellipsis rule, which would refuse a lone "…" for having no
    // text on either side.
    EXPECT_TRUE(WindowMenuReader::titlesMatch("…", "…"));
    EXPECT_FALSE(WindowMenuReader::titlesMatch("…", "a…"));
}

TEST(WindowMenuReaderPick, TheFirstRuleThatGivesRowsWins) {
    std::optional<std::string> none;
    auto window = std::optional<std::string>("makeKeyAndOrderFront:");
    auto other = std::optional<std::string>("_openWindow:");
    // The fields are the item's identifier, whether it is a separator, and whether its submenu
    // names the item itself.
    MenuRow separator{none, true, false};
    struct Case {
        std::vector<MenuRow> rows;
        std::vector<std::size_t> picked;
    };
    // Window identifiers are tried first, then self-naming submenus, then a run of one identifier
    // at the end. The run skips separators, so other, separator, other gives {0, 2}. It needs two
    // items at least, and an item without an identifier breaks it: other, none, other leaves a run
    // of one and picks nothing.
    for (auto& c : std::vector<Case>{
             {{{none, false, false}, {window, false, false}, separator, {window, false, false}},
              {1, 3}},
             {{{none, false, true}, {other, false, false}, {none, false, true}}, {0, 2}},
             {{{none, false, false},
               separator,
               {other, false, false},
               {other, false, false},
               {other, false, false}},
              {2, 3, 4}},
             {{{none, false, false}, separator, {other, false, false}}, {}},
             {{{other, false, false}, {other, false, false}, separator}, {0, 1}},
             {{{other, false, false}, separator, {other, false, false}}, {0, 2}},
             {{{other, false, false}, {none, false, false}, {other, false, false}}, {}},
             {{separator, separator}, {}},
             {{}, {}},
         })
        EXPECT_EQ(WindowMenuReader::pickWindowRowIndices(c.rows), c.picked);
}

TEST_F(WindowMenuReaderTest, WindowItemsAreRowsWhereverTheyStand) {
    // The rows lie on both sides of a separator and of a foreign command, so neither position nor
    // grouping can decide.
    tree.windowMenu({tree.item("Notes", "makeKeyAndOrderFront:"), tree.separator(),
                     tree.item("Bring All to Front", "arrangeInFront:"),
                     tree.item("Report", "makeKeyAndOrderFront:")});
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"Notes", "Report"}));
}

TEST_F(WindowMenuReaderTest, ATrailingRunOfOneIdentifierIsTheRows) {
    tree.windowMenu({tree.item("One", "win:"), tree.item("Two", "win:"), tree.item("Three", "win:"),
                     tree.separator()});
    EXPECT_EQ(rowTitles(), (std::vector<std::string>{"One", "Two", "Three"}));
    // One trailing item is no evidence of a window list, because any ordinary command would look
    // the same.
    tree.windowMenu({tree.item("Bring All to Front", "arrangeInFront:"), tree.separator(),
                     tree.item("Only", "win:")});
    EXPECT_TRUE(rowTitles().empty());
}

TEST_F(WindowMenuReaderTest, ARowsSubmenuGivesTheElementToPressAndTheTabs) {
    auto self = tree.item("Report 2024 notes");
    auto other = tree.item("Budget");
    auto row = tree.item("Report…notes");
    // The first submenu item has the full title that "Report…notes" shortens. This marks the item
    // as a window row and tells which tab is the current one.
    tree.children(row, {tree.menu({self, tree.separator(), other})});
    auto minimized = tree.item("Draft", "makeKeyAndOrderFront:");
    // The mark character is what makes the row count as minimized; the unmarked row above it reads
    // as not minimized.
    tree.ax().set(minimized, platform::ax::menuItemMarkCharAttribute, std::string("◆"));
    tree.windowMenu({row, tree.item("Other", "x:")});
    // The row names itself in its submenu: the submenu rule picks it.
    auto rows = WindowMenuReader::readWindowRows(tree.app());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].title, "Report…notes");
    EXPECT_FALSE(rows[0].isMinimized);
    // The element to press is the matching submenu item, not the row that opens the submenu. A row
    // without a submenu, like the minimized one below, is pressed itself.
    EXPECT_TRUE(isSameElement(rows[0].element, self));
    ASSERT_EQ(rows[0].tabs.size(), 2u);
    EXPECT_EQ(rows[0].tabs[0].title, "Report 2024 notes");
    EXPECT_TRUE(rows[0].tabs[0].isCurrent);
    EXPECT_TRUE(rows[0].tabs[0].bringsItsWindowForward);
    EXPECT_TRUE(isSameElement(rows[0].tabs[0].element, self));
    EXPECT_EQ(rows[0].tabs[1].title, "Budget");
    EXPECT_FALSE(rows[0].tabs[1].isCurrent);

    auto read = WindowMenuReader::readRow(minimized);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->isMinimized);
    EXPECT_TRUE(isSameElement(read->element, minimized));
    EXPECT_TRUE(read->tabs.empty());
    // A separator yields no row at all, so callers must test the result before using it.
    EXPECT_FALSE(WindowMenuReader::readRow(tree.separator()));
}

TEST_F(WindowMenuReaderTest, TheMenuWithZoomAllIsFoundFromTheRight) {
    auto fenster = tree.barItem("Fenster", {tree.item("Alle zoomen", "zoomAll:"),
                                            tree.item("Bericht", "makeKeyAndOrderFront:")});
    // The scan passes "Hilfe", which has no zoomAll: item, and stops at "Fenster". The menu titled
    // "Window" lacks that item too, so its title does not help it.
    tree.menuBar({tree.barItem("Window", {tree.item("Not this", "makeKeyAndOrderFront:")}), fenster,
                  tree.barItem("Hilfe", {tree.item("Suche", "search:")})});
    EXPECT_EQ(rowTitles(), std::vector<std::string>{"Bericht"});
    // What is found is the menu below the bar item, its first child, not the bar item.
    EXPECT_TRUE(isSameElement(WindowMenuReader::findWindowMenu(tree.app()),
                              WindowMenuReader::readChildren(fenster).front()));
}

TEST_F(WindowMenuReaderTest, NoMenuBarOrNoQualifyingMenuGivesNoRows) {
    // No menu bar has been set at this point. The next step adds one whose menu is titled "Window"
    // but has no zoomAll: item, so it does not qualify either.
    EXPECT_TRUE(rowTitles().empty());
    tree.menuBar({tree.barItem("Window", {tree.item("Report", "makeKeyAndOrderFront:")})});
    EXPECT_TRUE(rowTitles().empty());
    // A mistyped menu bar counts as none.
    tree.ax().set(tree.app(), platform::ax::menuBarAttribute, std::string("bar"));
    EXPECT_FALSE(WindowMenuReader::findWindowMenu(tree.app()));
}

// Where menu items do not name their actions, as on this desktop, the Window menu is the menu
// that lists the application's windows by title.
class WindowMenuByTitlesTest : public WindowMenuReaderTest {
protected:
    // Must be off before any menu is read; the base fixture's tests rely on the identifiers that
    // are withheld here.
    WindowMenuByTitlesTest() { ax().namesActions = false; }
    platform::sim::SimAccessibility& ax() { return sim().get<platform::sim::SimAccessibility>(); }
    // Unlike rowTitles(), passes the window titles along, which this way of searching depends on.
    std::vector<std::string> rowsFor(const std::vector<std::string>& windows) {
        std::vector<std::string> titles;
        for (auto& row : WindowMenuReader::readWindowRows(tree.app(), windows))
            titles.push_back(row.title);
        return titles;
    }
};

TEST_F(WindowMenuByTitlesTest, TheItemsThatNameWindowsAreTheRowsInMenuOrder) {
    auto tabbed = tree.item("Report…notes");
    auto self = tree.item("Report 2024 notes");
    // "Budget tab" is a submenu entry that equals no window title; it still counts as a tab of its
    // row.
    tree.children(tabbed, {tree.menu({self, tree.item("Budget tab")})});
    tree.menuBar({tree.barItem("File", {tree.item("Budget"), tree.item("Close")}),
                  tree.barItem("Fenster", {tree.item("Minimieren"), tree.separator(),
                                           tree.item("Budget"), tabbed}),
                  tree.barItem("Hilfe", {tree.item("Info")})});
    // Listed in the opposite order to the menu, so the expected rows show that the menu's order is
    // kept.
    std::vector<std::string> windows{"Report 2024 notes", "Budget"};
    // From the right, the first menu naming a window: "File" names one too, but comes later.
    EXPECT_EQ(rowsFor(windows), (std::vector<std::string>{"Budget", "Report…notes"}));
    auto rows = WindowMenuReader::readWindowRows(tree.app(), windows);
    ASSERT_EQ(rows.size(), 2u);
    // The shortened row again hands out its submenu item as the element to press, as it does when
    // actions are named.
    EXPECT_TRUE(isSameElement(rows[1].element, self));
    EXPECT_EQ(rows[1].tabs.size(), 2u);
    // Identifiers are never asked for: most toolkits here set none.
    EXPECT_EQ(ax().readsOf[std::string(platform::ax::identifierAttribute)], 0);
}

TEST_F(WindowMenuByTitlesTest, AMenuTitledWindowComesFirstAndOnlyMenuItemsCount) {
    auto notAnItem = tree.element("AXStaticText", "Budget");
    // Going from the right alone would reach "View" first, which names the window "Notes". The
    // title "Window" takes precedence, so the result is "Budget".
    tree.menuBar({tree.barItem("Window", {tree.item("Budget")}),
                  tree.barItem("View", {tree.item("Notes"), notAnItem})});
    EXPECT_EQ(rowsFor({"Budget", "Notes"}), std::vector<std::string>{"Budget"});
    // The static text has a window's title but is not a menu item, so it neither qualifies the
    // menu nor becomes a row.
    tree.menuBar({tree.barItem("View", {notAnItem})});
    EXPECT_TRUE(rowsFor({"Budget"}).empty());
}

TEST_F(WindowMenuByTitlesTest, WithoutWindowTitlesTheMenuBarIsNotRead) {
    tree.menuBar({tree.barItem("Window", {tree.item("Budget")})});
    EXPECT_TRUE(rowsFor({}).empty());
    // With no titles nothing could match, so the search ends before it touches the accessibility
    // tree.
    EXPECT_EQ(ax().readsOf[std::string(platform::ax::menuBarAttribute)], 0);
    // A menu bar naming no window gives no rows.
    EXPECT_TRUE(rowsFor({"Report"}).empty());
    // The counter runs on from the start of the test: the empty call added nothing, and the one
    // with "Report" read the menu bar exactly once.
    EXPECT_EQ(ax().readsOf[std::string(platform::ax::menuBarAttribute)], 1);
}

} // namespace
