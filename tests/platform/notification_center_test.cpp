/*
 * Checks who is called by a post and how an Observation ends a subscription. Callbacks run before
 * post() returns, in the order they were registered.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/notification_center.h"

using platform::NotificationCenter;

TEST(NotificationCenter, DeliversToObserversOfTheNameInOrder) {
    NotificationCenter center;
    std::vector<std::string> calls;
    auto a = center.observe("A", [&] { calls.push_back("a1"); });
    auto b = center.observe("B", [&] { calls.push_back("b"); });
    auto a2 = center.observe("A", [&] { calls.push_back("a2"); });
    center.post("A");
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "a2"}));
}

TEST(NotificationCenter, EndedObservationIsNotCalledEvenDuringThePost) {
    NotificationCenter center;
    int second = 0;
    // Declared first so that the earlier observer's callback can capture it and end it while the
    // post is still under way.
    NotificationCenter::Observation later;
    auto first = center.observe("A", [&] { later.reset(); });
    later = center.observe("A", [&] { ++second; });
    center.post("A");
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenter, ObservationOutlivingTheCentreIsHarmless) {
    NotificationCenter::Observation kept;
    {
        NotificationCenter center;
        kept = center.observe("A", [] {});
    }
    // The handle must not reach back into the destroyed centre.
    kept.reset();
    SUCCEED();
}
