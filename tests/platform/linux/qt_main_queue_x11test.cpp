/*
 * Checks the main queue and the background queue against a running event loop. The tests occupy
 * the main thread themselves, so posted work and timers run only while a test pumps events. The
 * last test starts a system of its own and quits it while a background task is still running.
 */
#include <atomic>
#include <thread>

#include "platform/clock.h"
#include "platform/main_queue.h"
#include "support/x11_test.h"

using namespace std::chrono_literals;

TEST(QtMainQueue, PostsFromAnyThreadRunOnTheMainThread) {
    std::atomic<bool> onMain{false};
    std::atomic<bool> done{false};
    platform::background().run([&] {
        platform::mainQueue().post([&] {
            // Stored before done, so that once the pump sees done this value is final.
            onMain = platform::mainQueue().isMainThread();
            done = true;
        });
    });
    ASSERT_TRUE(pumpEventsUntil([&] { return done.load(); }));
    EXPECT_TRUE(onMain);
}

TEST(QtMainQueue, RepeatingTimerFiresUntilInvalidated) {
    int count = 0;
    auto timer = platform::mainQueue().startTimer(10ms, true, [&] { ++count; });
    ASSERT_TRUE(pumpEventsUntil([&] { return count >= 3; }));
    timer->invalidate();
    // Read after the invalidation; the 50 ms that follow would have room for about five more
    // firings.
    int stopped = count;
    pumpEventsFor(50ms);
    EXPECT_EQ(count, stopped);
}

TEST(QtMainQueue, DelayedPostWaitsAtLeastItsDelay) {
    // Taken before the post, so the measured time cannot come out shorter than the delay.
    auto start = platform::steadyNow();
    bool ran = false;
    platform::mainQueue().postAfter(30ms, [&] { ran = true; });
    ASSERT_TRUE(pumpEventsUntil([&] { return ran; }));
    EXPECT_GE(platform::steadyNow() - start, 30ms);
}

// When the program quits, the system waits for the background task that runs, drops what it
// queues meanwhile and what it posts to the main queue, and only then lets its facilities go.
TEST(QtMainQueue, AtQuitTheSystemWaitsForItsBackgroundWorkAndDropsItsResults) {
    std::atomic<bool> started{false}, finished{false}, followed{false}, posted{false};
    {
        OwnLinuxSystem own;
        platform::background().run([&] {
            started = true;
            // Long enough for quit() to arrive while the task sleeps, so both calls after it are
            // made during the shutdown.
            std::this_thread::sleep_for(300ms);
            platform::background().run([&] { followed = true; });
            platform::mainQueue().post([&] { posted = true; });
            finished = true;
        });
        // Without this wait, quit() could come before the task has begun, and there would be
        // nothing to wait for.
        while (!started)
            std::this_thread::sleep_for(1ms);
        own.quit();
        EXPECT_TRUE(finished);
    }
    // Gives work that was wrongly kept a chance to run before the flags are checked.
    pumpEventsFor(300ms);
    EXPECT_FALSE(followed);
    EXPECT_FALSE(posted);
}
