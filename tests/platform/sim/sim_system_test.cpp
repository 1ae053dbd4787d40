#include "platform/desktop/screens.h"
#include "platform/notification_center.h"
#include "platform/sim/sim_desktop.h"
#include "support/sim_test.h"

using platform::NotificationCenter;

class SimSystemTest : public SimTest {};

// A test may build a second system beside the installed one; its facilities speak to their own.
TEST_F(SimSystemTest, ASecondSystemsScreensPostOnItsOwnCentre) {
    platform::sim::SimSystem other;
    int onInstalled = 0, onOther = 0;
    auto installed = sim().get<NotificationCenter>().observe(
        platform::screenParametersChangedNotification, [&] { ++onInstalled; });
    auto own = other.get<NotificationCenter>().observe(
        platform::screenParametersChangedNotification, [&] { ++onOther; });
    other.get<platform::sim::SimScreens>().setFrames({{0, 0, 800, 600}});
    EXPECT_EQ(onOther, 1);
    EXPECT_EQ(onInstalled, 0);
}
