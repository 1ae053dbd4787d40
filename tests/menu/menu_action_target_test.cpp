/*
 * Checks that performing a menu row runs the closure inside its target, that another action name
 * is refused, and that the row keeps the target alive.
 */
#include <gtest/gtest.h>

#include "menu/menu_action_target.h"
#include "support/sim_test.h"

using menu::MenuActionTarget;

class MenuActionTargetTest : public SimTest {};

TEST_F(MenuActionTargetTest, InvokeRunsTheClosureAndNothingElseDoes) {
    int runs = 0;
    auto target = MenuActionTarget::make([&runs] { ++runs; });
    auto row = platform::MenuRow::make("Row", "invoke:");
    row->setTarget(target);
    row->setRepresentedObject(target);
    platform::performRowAction(*row, platform::Event::click(0));
    EXPECT_EQ(runs, 1);
    // A name other than "invoke:" returns false and leaves the closure alone, so the count stays
    // at 1.
    EXPECT_FALSE(target->performAction("revealInFinder:", row.get()));
    EXPECT_EQ(runs, 1);
}

TEST_F(MenuActionTargetTest, TheRowsRepresentedObjectKeepsItsTargetAlive) {
    int runs = 0;
    auto row = platform::MenuRow::make("Row", "invoke:");
    {
        auto target = MenuActionTarget::make([&runs] { ++runs; });
        row->setTarget(target);
        row->setRepresentedObject(target);
    }
    // The local pointer is gone by now, so the target lives on only through the row.
    ASSERT_NE(row->target(), nullptr);
    platform::performRowAction(*row, platform::Event::click(0));
    EXPECT_EQ(runs, 1);
}

TEST(MenuActionTargetDeathTest, AClosureIsRequired) {
    EXPECT_DEATH(MenuActionTarget(std::function<void()>{}), "without a closure");
}
