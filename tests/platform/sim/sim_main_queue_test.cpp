/*
 * Checks the simulated main queue, its timers and background work, all run by the test itself.
 * Nothing posted runs until the test drains the queue or advances the virtual clock, so the
 * results do not depend on real time.
 */
#include <vector>

#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/sim/sim_clock.h"
#include "support/sim_test.h"

using namespace std::chrono_literals;

class SimMainQueueTest : public SimTest {};

TEST_F(SimMainQueueTest, PostedTasksWaitForTheTestToDrain) {
    int ran = 0;
    platform::mainQueue().post([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    sim().runUntilIdle();
    EXPECT_EQ(ran, 1);
}

TEST_F(SimMainQueueTest, TimersFireInTimeOrderOnTheVirtualClock) {
    std::vector<std::string> fired;
    auto start = platform::steadyNow();
    auto slow = platform::mainQueue().startTimer(300ms, false, [&] { fired.push_back("slow"); });
    auto fast = platform::mainQueue().startTimer(100ms, true, [&] {
        // Reads the clock inside the callback: it shows 100 and 200 although the test advances by
        // 250 in one step, so the clock must stop at each due time.
        fired.push_back("fast@" + std::to_string((platform::steadyNow() - start) / 1ms));
    });
    sim().advance(250ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"fast@100", "fast@200"}));
    // Timers due at the same moment fire in the order they were started.
    sim().advance(100ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"fast@100", "fast@200", "slow", "fast@300"}));
    // A timer that does not repeat becomes invalid by firing.
    EXPECT_FALSE(slow->isValid());
    EXPECT_TRUE(fast->isValid());
}

TEST_F(SimMainQueueTest, InvalidatedOrDestroyedTimersStop) {
    int count = 0;
    auto timer = platform::mainQueue().startTimer(10ms, true, [&] { ++count; });
    // With a 10 ms period the timer fires at 10 and 20; the next would be at 30.
    sim().advance(25ms);
    EXPECT_EQ(count, 2);
    timer->invalidate();
    sim().advance(100ms);
    EXPECT_EQ(count, 2);
    timer = platform::mainQueue().startTimer(10ms, true, [&] { ++count; });
    // Dropping the only handle must stop the timer just as invalidate() does.
    timer.reset();
    sim().advance(100ms);
    EXPECT_EQ(count, 2);
}

TEST_F(SimMainQueueTest, DelayedPostsRunWhenDue) {
    std::vector<int> order;
    platform::mainQueue().postAfter(50ms, [&] { order.push_back(2); });
    platform::mainQueue().post([&] { order.push_back(1); });
    // One millisecond short of the delay, only the immediate post has run.
    sim().advance(49ms);
    EXPECT_EQ(order, (std::vector<int>{1}));
    sim().advance(1ms);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(SimMainQueueTest, BackgroundWorkRunsWhenDrainedAndPostsBack) {
    int result = 0;
    platform::background().run([&] { platform::mainQueue().post([&] { result = 42; }); });
    EXPECT_EQ(result, 0);
    // A single drain covers both the background job and the task it posts.
    sim().runUntilIdle();
    EXPECT_EQ(result, 42);
}
