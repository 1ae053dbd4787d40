/*
 * Status items are tested for how they report visibility changes and how the simulated bar treats
 * clicks and drags. Observers live as long as the handle that observeVisible returns, unless it is
 * invalidated earlier.
 */
#include <gtest/gtest.h>

#include "platform/sim/sim_status_bar.h"
#include "platform/ui/menu.h"
#include "platform/ui/status_bar.h"
#include "support/sim_test.h"

using platform::StatusItem;
using platform::ValueChange;

class StatusItemTest : public SimTest {};

TEST_F(StatusItemTest, VisibilityObserversHearEveryChangeUntilInvalidated) {
    StatusItem item(platform::status_item_length::square, true);
    std::vector<bool> first, second;
    auto a = item.observeVisible([&](ValueChange<bool> c) { first.push_back(*c.newValue); });
    auto b = item.observeVisible([&](ValueChange<bool> c) { second.push_back(*c.newValue); });
    item.setVisible(true);
    item.setVisible(true); // no change, no call
    // A change made by the system is reported just like one made by the program.
    item.systemSetVisible(false);
    // Invalidating ends the calls while the handle still exists; resetting b below ends them by
    // destroying it. So the first observer misses the last two changes and the second only the
    // final one.
    a->invalidate();
    item.setVisible(true);
    b.reset();
    item.setVisible(false);
    EXPECT_EQ(first, (std::vector<bool>{true, false}));
    EXPECT_EQ(second, (std::vector<bool>{true, false, true}));
}

TEST_F(StatusItemTest, AnObserverMayEndObservationsWhileItIsCalled) {
    StatusItem item(platform::status_item_length::square, true);
    std::unique_ptr<StatusItem::Observation> a, b;
    int calls = 0;
    a = item.observeVisible([&](ValueChange<bool>) {
        // The callback destroys its own handle and that of an observer still waiting its turn. The
        // second must then be skipped in the same round, or calls would reach 2.
        ++calls;
        a.reset();
        b.reset();
    });
    b = item.observeVisible([&](ValueChange<bool>) { ++calls; });
    item.setVisible(true);
    item.setVisible(false);
    EXPECT_EQ(calls, 1);
}

TEST_F(StatusItemTest, TheSimulatedBarClicksAndDragsOutAsItsItemsAllow) {
    auto& bar = sim().get<platform::sim::SimStatusBar>();
    auto item = bar.statusItemWithLength(platform::status_item_length::square);
    auto menu = platform::Menu::make("Status");
    EXPECT_FALSE(bar.click(*item)); // not shown yet
    item->setMenu(menu);
    item->setVisible(true);
    EXPECT_TRUE(bar.click(*item));
    EXPECT_FALSE(bar.dragOut(*item)); // removal not allowed
    item->setBehavior(platform::status_item_behavior::removalAllowed);
    // Dragging out only hides the item; it counts as removed after removeStatusItem.
    EXPECT_TRUE(bar.dragOut(*item));
    EXPECT_FALSE(item->isVisible());
    bar.removeStatusItem(*item);
    EXPECT_TRUE(bar.items().empty());
    EXPECT_EQ(bar.itemsRemoved(), 1);
}
