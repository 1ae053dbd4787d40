/*
 * Plays a user working through menus and checks what the menu code sees. A SimMenuTracking opens a
 * menu, which makes its delegate fill it; the test then holds modifiers, opens submenus, chooses,
 * types or dismisses. Delegates and the target write into one shared journal, so the order of
 * updates, closes and actions can be compared as a list of lines.
 */
#include <gmock/gmock.h>

#include "platform/input/event_modifiers.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_menus.h"
#include "support/menu_journal.h"
#include "support/sim_test.h"

using namespace platform;
using platform::sim::SimMenuSystem;
using platform::sim::SimMenuTracking;
using testing::ElementsAre;
namespace modifier = event_modifier;

namespace {

class SimMenusTest : public SimTest {
protected:
    SimMenusTest() {
        top->setDelegate(topDelegate);
        sub->setDelegate(subDelegate);
        topDelegate->fill = [this](Menu& menu) {
            // The delegate fills the menu anew at each update, so old rows must go first or they
            // would pile up.
            menu.removeAllItems();
            auto open = MenuRow::make("Open", "pick:", "o");
            open->setTarget(target);
            menu.addItem(open);
            // This row shares the key "o" with the one just before it and differs in its
            // modifiers. As an alternate it takes that row's place while command and option are
            // held, so the two are never listed together.
            auto info = MenuRow::make("Open Info", "pick:", "o");
            info->setKeyEquivalentModifierMask(modifier::command | modifier::option);
            info->setAlternate(true);
            info->setTarget(target);
            menu.addItem(info);
            auto off = MenuRow::make("Off", "pick:");
            // The row has an action and a target like the others, so this flag alone is what keeps
            // it from being chosen.
            off->setEnabled(false);
            off->setTarget(target);
            menu.addItem(off);
            auto folder = MenuRow::make("Folder");
            folder->setSubmenu(sub);
            menu.addItem(folder);
        };
        subDelegate->fill = [this](Menu& menu) {
            menu.removeAllItems();
            auto inner = MenuRow::make("Inner", "pick:");
            inner->setTarget(target);
            menu.addItem(inner);
        };
    }

    // Members are built in the order they are declared, and the target and delegates below are
    // constructed from the journal, so it has to stay first.
    MenuJournal journal;
    std::shared_ptr<JournalTarget> target = std::make_shared<JournalTarget>(journal);
    std::shared_ptr<Menu> top = Menu::make("Top");
    std::shared_ptr<Menu> sub = Menu::make("Folder");
    std::shared_ptr<JournalDelegate> topDelegate =
        std::make_shared<JournalDelegate>(journal, "top");
    std::shared_ptr<JournalDelegate> subDelegate =
        std::make_shared<JournalDelegate>(journal, "sub");
};

} // namespace

TEST_F(SimMenusTest, ChoosingClosesEveryMenuThenRunsTheActionWithTheClick) {
    // Opening happens in the constructor: "update top" is journaled and the rows exist from here
    // on.
    SimMenuTracking tracking(*top);
    EXPECT_THAT(tracking.titles(), ElementsAre("Open", "Off", "Folder"));
    auto& folder = tracking.openSubmenu(tracking.row("Folder"));
    EXPECT_THAT(tracking.titles(folder), ElementsAre("Inner"));
    tracking.holdModifiers(modifier::command);
    EXPECT_TRUE(tracking.choose(tracking.row("Inner", &folder)));
    EXPECT_FALSE(tracking.isOpen());
    // Menus close from the innermost outwards, and the action comes last, when nothing is open any
    // more. The 1048576 is the command flag held above.
    EXPECT_THAT(journal.lines, ElementsAre("update top", "update sub", "close sub", "close top",
                                           "pick: Inner flags 1048576"));
    // The click is the current event only while the action runs; it is gone afterwards.
    EXPECT_EQ(application().currentEvent(), std::nullopt);
}

TEST_F(SimMenusTest, HeldModifiersSwapAlternates) {
    SimMenuTracking tracking(*top);
    // The modifiers change while the menu is already open, so the titles must follow without
    // another update.
    tracking.holdModifiers(modifier::command | modifier::option);
    EXPECT_THAT(tracking.titles(), ElementsAre("Open Info", "Off", "Folder"));
    EXPECT_EQ(sim().get<platform::sim::SimApplication>().modifierFlags(),
              modifier::command | modifier::option);
    tracking.choose(tracking.row("Open Info"));
    // Command is 1048576 and option adds 524288, which makes 1572864.
    EXPECT_EQ(journal.lines.back(), "pick: Open Info flags 1572864");
}

TEST_F(SimMenusTest, ADisabledRowCannotBeChosen) {
    SimMenuTracking tracking(*top);
    EXPECT_FALSE(tracking.choose(tracking.row("Off")));
    // A refused choice leaves the menu open, so the test has to dismiss it to get the closing
    // line, and no action is journaled.
    EXPECT_TRUE(tracking.isOpen());
    tracking.dismiss();
    EXPECT_THAT(journal.lines, ElementsAre("update top", "close top"));
}

TEST_F(SimMenusTest, ATypedKeyChoosesItsRowWithTheKeyAsTheEvent) {
    SimMenuTracking tracking(*top);
    // Both rows answer to "o"; the modifiers pick the alternate, though it was not on show before
    // the key was typed.
    auto chosen = tracking.typeKey("o", modifier::command | modifier::option);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->title(), "Open Info");
    EXPECT_EQ(journal.lines.back(), "pick: Open Info flags 1572864 by key");
    EXPECT_FALSE(tracking.isOpen());
}

TEST_F(SimMenusTest, OpeningAnotherSubmenuClosesTheDeeperOne) {
    auto second = Menu::make("Second");
    auto secondDelegate = std::make_shared<JournalDelegate>(journal, "second");
    second->setDelegate(secondDelegate);
    SimMenuTracking tracking(*top);
    auto row = MenuRow::make("Second");
    row->setSubmenu(second);
    // The row is added after opening on purpose: the fill on opening clears the menu and would
    // have removed it.
    top->addItem(row);
    tracking.openSubmenu(tracking.row("Folder"));
    // The open submenu is closed before the new one is updated, leaving the top menu and one
    // submenu, outermost first.
    tracking.openSubmenu(tracking.row("Second"));
    EXPECT_EQ(tracking.openMenus(), (std::vector<Menu*>{top.get(), second.get()}));
    EXPECT_THAT(journal.lines,
                ElementsAre("update top", "update sub", "close sub", "update second"));
}

TEST_F(SimMenusTest, AnOpenMenuSeesItsRowsChange) {
    SimMenuTracking tracking(*top);
    // The rows added by the fill on opening do not count as changes.
    EXPECT_EQ(tracking.changesSeen(*top), 0);
    tracking.row("Open")->setTitle("Opened");
    top->addItem(MenuRow::make("Late"));
    // One for the new title and one for the added row.
    EXPECT_EQ(tracking.changesSeen(*top), 2);
    EXPECT_THAT(tracking.titles(), ElementsAre("Opened", "Off", "Folder", "Late"));
    tracking.dismiss();
    top->addItem(MenuRow::make("After"));
    // Once dismissed, the menu is no longer watched, so the count stays at 2.
    EXPECT_EQ(tracking.changesSeen(*top), 2);
}

TEST_F(SimMenusTest, APopUpIsRecordedAndReturnsOnceClosed) {
    auto& menus = sim().get<SimMenuSystem>();
    // Has to be set before popUp(), which calls it while the menu is open and returns only after
    // the menu has closed and the action has run.
    menus.onPopUp = [this](SimMenuTracking& tracking) {
        journal.lines.push_back("shown");
        tracking.choose(tracking.row("Open"));
    };
    top->popUp({100, 700});
    // Guards the indexing below, which would be invalid on an empty list.
    ASSERT_EQ(menus.popUps.size(), 1u);
    EXPECT_EQ(menus.popUps[0].title, "Top");
    EXPECT_EQ(menus.popUps[0].location, (Point{100, 700}));
    EXPECT_THAT(journal.lines,
                ElementsAre("update top", "shown", "close top", "pick: Open flags 0"));
}

TEST_F(SimMenusTest, APopUpWithoutAHandlerIsDismissed) {
    // With nobody to choose, the menu must close by itself, or the call would never return.
    top->popUp({0, 0});
    EXPECT_THAT(journal.lines, ElementsAre("update top", "close top"));
}
