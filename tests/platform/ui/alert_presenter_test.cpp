/*
 * Checks that work given to whenNoAlertIsUp is held while an alert is up and otherwise runs on a
 * later turn of the main queue, in the order given. The log in ran records how alerts and work
 * interleave.
 */
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/sim/sim_alert_presenter.h"
#include "support/sim_test.h"

namespace {

class AlertPresenterTest : public SimTest {
protected:
    platform::sim::SimAlertPresenter& alerts() {
        return sim().get<platform::sim::SimAlertPresenter>();
    }
};

TEST_F(AlertPresenterTest, WorkWaitsForALaterTurnWhenNoAlertIsUp) {
    std::vector<std::string> ran;
    alerts().whenNoAlertIsUp([&] { ran.push_back("a"); });
    alerts().whenNoAlertIsUp([&] { ran.push_back("b"); });
    EXPECT_TRUE(ran.empty());
    sim().runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
}

// The alert runs the main queue while it is up, as a modal loop does.
TEST_F(AlertPresenterTest, WorkThatComesWhileAnAlertIsUpRunsOnceItHasClosedAndNeverInsideOne) {
    std::vector<std::string> ran;
    int deepest = 0;
    // This runs inside runModal, once for each alert, so draining the queue here gives held work
    // its chance to run too early.
    alerts().whileShown = [&](const platform::Alert& alert) {
        EXPECT_TRUE(alerts().isShowingAlert());
        ran.push_back("up " + alert.messageText);
        if (alert.messageText == "first")
            alerts().whenNoAlertIsUp([&] {
                deepest = std::max(deepest, alerts().isShowingAlert() ? 1 : 0);
                ran.push_back("a");
                alerts().runModal({"from a", "", {}});
            });
        if (alert.messageText == "from a")
            alerts().whenNoAlertIsUp([&] {
                deepest = std::max(deepest, alerts().isShowingAlert() ? 1 : 0);
                ran.push_back("b");
            });
        sim().runUntilIdle();
        ran.push_back("closed " + alert.messageText);
    };
    alerts().runModal({"first", "", {}});
    EXPECT_FALSE(alerts().isShowingAlert());
    // Work a runs in this drain and raises the second alert itself. Work b is queued during that
    // alert, so it must follow "closed from a".
    sim().runUntilIdle();
    EXPECT_EQ(deepest, 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"up first", "closed first", "a", "up from a",
                                             "closed from a", "b"}));
}

} // namespace
