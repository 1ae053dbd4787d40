/*
 * Menus are built in memory and checked without being drawn: which rows show for the held
 * modifiers, who owns a row, what a shown menu's peer hears, and how a key press or a click
 * reaches an action. Small recording doubles stand in for the action target, the delegate and the
 * peer, and the tests read their logs afterwards. Tests that need the application, such as for its
 * current event, run on the simulated platform through SimTest fixtures.
 */
#include <gmock/gmock.h>

#include "platform/input/event_modifiers.h"
#include "platform/sim/sim_application.h"
#include "platform/ui/menu.h"
#include "support/sim_test.h"

using namespace platform;
using testing::ElementsAre;
namespace modifier = event_modifier;

namespace {

// The action is fixed to "act:", the one RecordingTarget accepts, so tests vary only in title,
// key, mask and alternate flag.
std::shared_ptr<MenuRow> row(std::string title, std::string key, std::uint64_t mask,
                             bool alternate = false) {
    auto r = MenuRow::make(std::move(title), "act:", std::move(key));
    r->setKeyEquivalentModifierMask(mask);
    r->setAlternate(alternate);
    return r;
}

// Separators come out as "-", so one comparison checks both the order of the rows and where the
// separators stand.
std::vector<std::string> titles(const std::vector<std::shared_ptr<MenuRow>>& rows) {
    std::vector<std::string> out;
    for (auto& r : rows)
        out.push_back(r->isSeparator() ? "-" : r->title());
    return out;
}

// Logs each accepted action along with the application's current event. The event is read during
// the call because it is cleared once the action has run; reading it later would show nothing. Any
// other action is refused with false and leaves no trace in the logs.
class RecordingTarget : public ActionTarget {
public:
    bool performAction(std::string_view action, MenuRow* sender) override {
        if (action != "act:")
            return false;
        actions.push_back(sender ? sender->title() : "");
        events.push_back(application().currentEvent());
        return true;
    }
    std::vector<std::string> actions;
    std::vector<std::optional<Event>> events;
};

// Gives a fixed answer on whether its menu has a matching key, and counts questions and updates
// apart. That lets a test show that a refusal spares the menu its update.
class CountingDelegate : public MenuDelegate {
public:
    explicit CountingDelegate(bool hasKeys) : hasKeys_(hasKeys) {}
    void menuNeedsUpdate(Menu&) override { ++updates; }
    bool menuHasKeyEquivalent(Menu&, const Event&) override {
        ++asked;
        return hasKeys_;
    }
    int updates = 0;
    int asked = 0;

private:
    bool hasKeys_;
};

class RecordingPeer : public MenuPeer {
public:
    void rowsChanged(Menu&) override { ++rows; }
    // The title is copied at the time of the call, so the log shows what the row was called when
    // the peer was told.
    void rowChanged(Menu&, MenuRow& r) override { changed.push_back(r.title()); }
    int rows = 0;
    std::vector<std::string> changed;
};

} // namespace

TEST(VisibleRows, AlternatesShowForExactlyTheirModifiers) {
    Menu menu;
    menu.addItem(row("About", "a", modifier::command));
    menu.addItem(row("Info", "a", modifier::command | modifier::option, true));
    menu.addItem(MenuRow::separator());
    menu.addItem(row("Restart", "", 0));
    menu.addItem(row("Restart Now", "", modifier::option, true));
    menu.addItem(row("Plain", "", modifier::command));

    struct Case {
        std::uint64_t held;
        std::vector<std::string> shown;
    };
    // An alternate takes the place of the row before it only when the held modifiers equal its
    // mask. Command with Option swaps "About" for "Info", but "Restart" stays because its
    // alternate wants Option alone; for the same reason Option with Shift swaps nothing. "Plain"
    // shows throughout, although its mask is Command: the mask of an ordinary row does not hide
    // it.
    std::vector<Case> table{
        {0, {"About", "-", "Restart", "Plain"}},
        {modifier::command, {"About", "-", "Restart", "Plain"}},
        {modifier::option, {"About", "-", "Restart Now", "Plain"}},
        {modifier::command | modifier::option, {"Info", "-", "Restart", "Plain"}},
        // Bits beyond the four modifiers (Caps Lock, the device bits) do not count.
        {modifier::option | (1ull << 16) | 0x20, {"About", "-", "Restart Now", "Plain"}},
        {modifier::option | modifier::shift, {"About", "-", "Restart", "Plain"}},
    };
    for (auto& c : table)
        EXPECT_EQ(titles(visibleRows(menu, c.held)), c.shown) << c.held;
}

TEST(VisibleRows, AnAlternateWithAnotherKeyIsARowOfItsOwn) {
    Menu menu;
    menu.addItem(row("One", "a", modifier::command));
    // The flag alone does not pair two rows; their keys must match as well. With keys "a" and "b"
    // this row stands by itself and shows even while no modifier is held.
    menu.addItem(row("Two", "b", modifier::command | modifier::option, true));
    EXPECT_THAT(titles(visibleRows(menu, 0)), ElementsAre("One", "Two"));
}

TEST(MenuRows, ARowBelongsToOneMenu) {
    auto first = Menu::make("first");
    auto second = Menu::make("second");
    auto r = MenuRow::make("row");
    auto sub = Menu::make("sub");
    r->setSubmenu(sub);
    first->addItem(r);
    EXPECT_EQ(r->menu(), first.get());
    EXPECT_EQ(sub->supermenu(), first.get());
    // Adding a row to a second menu takes it out of the first. Its submenu follows, so supermenu()
    // changes with the row's owner and becomes null once the row is removed.
    second->addItem(r);
    EXPECT_EQ(first->numberOfItems(), 0u);
    EXPECT_EQ(r->menu(), second.get());
    EXPECT_EQ(sub->supermenu(), second.get());
    second->removeAllItems();
    EXPECT_EQ(r->menu(), nullptr);
    EXPECT_EQ(sub->supermenu(), nullptr);
}

TEST(MenuRows, InsertingAndMovingKeepsTheOrder) {
    Menu menu;
    auto a = MenuRow::make("a"), b = MenuRow::make("b"), c = MenuRow::make("c");
    menu.addItem(a);
    menu.addItem(c);
    menu.insertItem(b, 1);
    EXPECT_THAT(titles(menu.items()), ElementsAre("a", "b", "c"));
    // The index counts positions before the move. With a, b, c in place, 3 means the end; once "a"
    // has left position 0 it lands at 2, giving b, c, a.
    menu.insertItem(a, 3);
    EXPECT_THAT(titles(menu.items()), ElementsAre("b", "c", "a"));
    menu.removeItemAtIndex(1);
    EXPECT_THAT(titles(menu.items()), ElementsAre("b", "a"));
    EXPECT_EQ(menu.indexOfItem(*a), 1u);
    EXPECT_EQ(menu.indexOfItem(*c), std::nullopt);
}

TEST(MenuRows, AShownMenuHearsOfEveryChange) {
    Menu menu;
    RecordingPeer peer;
    auto r = MenuRow::make("r");
    menu.addItem(r);
    // The peer is attached after the first row was added, so that addition is not counted.
    menu.setPeer(&peer);
    r->setTitle("r2");
    r->setEnabled(false);
    menu.addItem(MenuRow::make("s"));
    menu.removeAllItems();
    // Renaming and disabling are reported separately, and both come after the new title is set,
    // hence "r2" twice.
    EXPECT_THAT(peer.changed, ElementsAre("r2", "r2"));
    // One call for the added row and one for removeAllItems, although that removes two rows at
    // once.
    EXPECT_EQ(peer.rows, 2);
    // A row taken out no longer reaches the menu.
    r->setTitle("gone");
    EXPECT_EQ(peer.changed.size(), 2u);
}

TEST(MenuRows, TheDisplayedTextIsTheAttributedTitlesWhenThereIsOne) {
    auto r = MenuRow::make("plain");
    EXPECT_EQ(r->displayedText(), "plain");
    // The styled title changes only what is displayed. title() keeps the plain text, so code that
    // looks a row up by title is unaffected.
    r->setAttributedTitle(AttributedTitle{"styled\t⌘A", Font{"System", 14, true}, 80.0});
    EXPECT_EQ(r->displayedText(), "styled\t⌘A");
    EXPECT_EQ(r->title(), "plain");
}

TEST(MenuRows, ASeparatorIsDisabled) {
    auto s = MenuRow::separator();
    EXPECT_TRUE(s->isSeparator());
    EXPECT_FALSE(s->isEnabled());
}

class KeyEquivalentSearch : public SimTest {};

TEST_F(KeyEquivalentSearch, MatchesKeyAndModifiersExactly) {
    auto r = row("Open", "o", modifier::command | modifier::shift);
    struct Case {
        Event key;
        bool matches;
    };
    // Letter case is ignored, so "O" matches "o". The modifiers must be equal and not merely
    // include the mask, but a bit outside the four modifiers, such as 1 << 16, is masked off
    // first.
    std::vector<Case> table{
        {Event::key("o", modifier::command | modifier::shift), true},
        {Event::key("O", modifier::command | modifier::shift), true},
        {Event::key("o", modifier::command), false},
        {Event::key("p", modifier::command | modifier::shift), false},
        {Event::key("o", modifier::command | modifier::shift | (1ull << 16)), true},
    };
    for (auto& c : table)
        EXPECT_EQ(matchesKeyEquivalent(*r, c.key), c.matches) << c.key.charactersIgnoringModifiers;
    // A row without a key must not match an event without characters, or empty key presses would
    // trigger such rows.
    EXPECT_FALSE(matchesKeyEquivalent(*MenuRow::make("none"), Event::key("", modifier::command)));
}

TEST_F(KeyEquivalentSearch, FindsRowsInSubmenusUnlessTheirDelegateSaysNo) {
    auto top = Menu::make("top");
    auto plain = Menu::make("plain");
    auto refusing = Menu::make("refusing");
    auto willing = Menu::make("willing");
    auto no = std::make_shared<CountingDelegate>(false);
    auto yes = std::make_shared<CountingDelegate>(true);
    refusing->setDelegate(no);
    willing->setDelegate(yes);
    plain->addItem(row("In plain", "p", modifier::command));
    refusing->addItem(row("In refusing", "r", modifier::command));
    willing->addItem(row("In willing", "w", modifier::command));
    auto disabled = row("Disabled", "d", modifier::command);
    disabled->setEnabled(false);
    top->addItem(disabled);
    // Each submenu hangs under a parent row with no key of its own, so a match can only come from
    // searching inside it.
    for (auto& [title, sub] : std::vector<std::pair<std::string, std::shared_ptr<Menu>>>{
             {"P", plain}, {"R", refusing}, {"W", willing}}) {
        auto parent = MenuRow::make(title);
        parent->setSubmenu(sub);
        top->addItem(parent);
    }

    auto found = rowForKeyEquivalent(*top, Event::key("p", modifier::command));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title(), "In plain");
    EXPECT_EQ(rowForKeyEquivalent(*top, Event::key("r", modifier::command)), nullptr);
    // The refusing delegate is asked and its menu then skipped, so menuNeedsUpdate is not called,
    // though the row inside would match.
    EXPECT_EQ(no->updates, 0);
    // Only a lower bound is checked, which leaves the search free to ask more than once.
    EXPECT_GE(no->asked, 1);
    found = rowForKeyEquivalent(*top, Event::key("w", modifier::command));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title(), "In willing");
    // A willing delegate gets the chance to update its menu as part of the search.
    EXPECT_GE(yes->updates, 1);
    EXPECT_EQ(rowForKeyEquivalent(*top, Event::key("d", modifier::command)), nullptr);
}

TEST_F(KeyEquivalentSearch, AnAlternateAnswersItsOwnModifiers) {
    Menu menu;
    menu.addItem(row("About", "a", modifier::command));
    menu.addItem(row("Info", "a", modifier::command | modifier::option, true));
    // "About" shares the key but wants Command alone, so the exact comparison passes over it and
    // reaches the alternate.
    auto found = rowForKeyEquivalent(menu, Event::key("a", modifier::command | modifier::option));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->title(), "Info");
}

class RowActions : public SimTest {};

TEST_F(RowActions, TheChoosingEventIsCurrentWhileTheActionRuns) {
    auto target = std::make_shared<RecordingTarget>();
    auto r = MenuRow::make("Chosen", "act:");
    r->setTarget(target);
    performRowAction(*r, Event::click(modifier::command));
    ASSERT_EQ(target->actions.size(), 1u);
    EXPECT_EQ(target->actions[0], "Chosen");
    EXPECT_EQ(target->events[0], Event::click(modifier::command));
    // The event is current only for the length of the action; afterwards there is none again.
    EXPECT_EQ(application().currentEvent(), std::nullopt);
}

TEST_F(RowActions, NothingRunsWithoutAnActionOrALiveTarget) {
    auto target = std::make_shared<RecordingTarget>();
    auto noAction = MenuRow::make("No action");
    noAction->setTarget(target);
    performRowAction(*noAction, Event::click(0));
    auto other = MenuRow::make("Other", "other:");
    other->setTarget(target);
    // The target is alive but returns false for "other:", and sendAction passes that refusal on to
    // its caller.
    EXPECT_FALSE(application().sendAction(other->action(), other->target(), other.get()));
    auto orphan = MenuRow::make("Orphan", "act:");
    {
        // The row does not keep its target alive. When the block ends the last owner is gone,
        // target() becomes null, and performing the action does nothing.
        auto gone = std::make_shared<RecordingTarget>();
        orphan->setTarget(gone);
    }
    EXPECT_EQ(orphan->target(), nullptr);
    performRowAction(*orphan, Event::click(0));
    EXPECT_TRUE(target->actions.empty());
}
