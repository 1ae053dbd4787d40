#include "platform/desktop/screens.h"
#include "platform/desktop/workspace.h"
#include "platform/files/metadata_query.h"
#include "platform/notification_center.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_main_queue.h"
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

// What a second system's facilities finish later is posted on that system's main queue.
TEST_F(SimSystemTest, ASecondSystemsFacilitiesPostOnItsOwnQueue) {
    platform::sim::SimSystem other;
    bool opened = false;
    other.get<platform::Workspace>().openURL(platform::Url::fileURLWithPath("/tmp", true),
                                             [&](std::optional<std::string>) { opened = true; });
    auto query = other.get<platform::MetadataIndex>().makeQuery();
    ASSERT_TRUE(query->startQuery());
    EXPECT_EQ(sim().queue().runPending(), 0);
    EXPECT_EQ(other.queue().runPending(), 2);
    EXPECT_TRUE(opened);
}
