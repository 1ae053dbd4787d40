/*
 * Checks the simulated keyboard: which text a key gives under a layout, and when a change of
 * layout is announced. Selection takes effect at once, while observers hear of it only when the
 * main queue is drained.
 */
#include <gtest/gtest.h>

#include "platform/sim/sim_keyboard_input.h"
#include "platform/sim/sim_main_queue.h"
#include "support/sim_test.h"

using platform::sim::SimKeyboardInput;
using platform::sim::SimKeyLayout;

class SimKeyboardInputTest : public SimTest {
protected:
    SimKeyboardInput& input() { return sim().get<SimKeyboardInput>(); }
};

TEST_F(SimKeyboardInputTest, SelectingALayoutIsAnnouncedOnTheMainQueue) {
    int changes = 0;
    auto observation = input().observeSelectedInputSourceChanges([&] { ++changes; });
    EXPECT_EQ(input().currentKeyLayout()->unshiftedText(16), "y");

    input().select(SimKeyLayout::german());
    EXPECT_EQ(changes, 0);
    // The new layout already answers here although the observer has not run yet.
    EXPECT_EQ(input().currentKeyLayout()->unshiftedText(16), "z");
    sim().runUntilIdle();
    EXPECT_EQ(changes, 1);

    input().select(nullptr);
    sim().runUntilIdle();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(input().currentKeyLayout(), nullptr);
}

TEST(SimKeyLayout, KeysOutsideTheTableTypeNothingAndFailingKeysFail) {
    SimKeyLayout layout({{3, "f"}}, {4});
    EXPECT_EQ(layout.unshiftedText(3), "f");
    // An unknown key succeeds with empty text, which differs from key 4 and the out-of-range 128,
    // where there is no result at all.
    EXPECT_EQ(layout.unshiftedText(5), "");
    EXPECT_FALSE(layout.unshiftedText(4));
    EXPECT_FALSE(layout.unshiftedText(128));
}
