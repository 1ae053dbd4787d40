/*
 * Tests the reminder that posts a notification for a scheduled update instead of showing it at
 * once. The simulated notification centre records requests, deliveries and removals and plays the
 * user's answers back to the reminder, which acts as its delegate. The reminder must be the
 * delegate before the centre can ask it about presentation or responses, so those tests call
 * requestNotificationAuthorization first.
 */
#include <gtest/gtest.h>

#include "platform/sim/sim_application.h"
#include "platform/sim/sim_software_update.h"
#include "platform/sim/sim_user_notifications.h"
#include "shell/updater/qvrt_update_reminder.h"
#include "support/info_keys.h"
#include "support/sim_test.h"

using platform::NotificationRequest;
using platform::PlistValue;
using platform::UpdateItem;
using shell::QVRTUpdateReminder;

namespace {

// The first string is the version that appears in the notification's title.
const UpdateItem update{"2.1", "2.1.0"};

class QVRTUpdateReminderTest : public SimTest {
protected:
    QVRTUpdateReminderTest() {
        // Counts how often the reminder asks for the update to be brought forward.
        reminder->showUpdateInFocus = [this] { ++shown; };
    }

    platform::sim::SimUserNotificationCenter& center() {
        return sim().get<platform::sim::SimUserNotificationCenter>();
    }
    platform::sim::SimApplication& application() {
        return sim().get<platform::sim::SimApplication>();
    }
    // The notification expected for the update above. "Tool" comes from the display name set in
    // info, so the two must change together.
    NotificationRequest reminderRequest() const {
        return {"QVRTUpdateAvailable", {"Tool 2.1 is available", "Click to see it and download it.", true}};
    }

    InfoKeys info{{{"CFBundleDisplayName", PlistValue::string("Tool")}}};
    std::shared_ptr<QVRTUpdateReminder> reminder = std::make_shared<QVRTUpdateReminder>();
    int shown = 0;
};

TEST_F(QVRTUpdateReminderTest, AsksPermissionOnceAndSetsTheDelegateEachTime) {
    reminder->requestNotificationAuthorization();
    EXPECT_EQ(center().delegate(), reminder);
    EXPECT_TRUE(center().authorizationRequests.empty()) << "asked from a main-queue task";
    sim().runUntilIdle();
    EXPECT_EQ(center().authorizationRequests, std::vector<unsigned>{6});
    EXPECT_FALSE(reminder->canPostNotification) << "until the answer";

    // Taking the delegate away shows that the second call sets it again, while permission is not
    // asked twice even though the first question is still open.
    center().setDelegate({});
    reminder->requestNotificationAuthorization();
    sim().runUntilIdle();
    EXPECT_EQ(center().delegate(), reminder);
    EXPECT_EQ(center().authorizationRequests.size(), 1u);

    ASSERT_TRUE(center().answerAuthorization(true));
    EXPECT_TRUE(reminder->canPostNotification);
}

// Posting needs a grant without an error; the second case grants and fails at once, and must still
// count as no.
TEST_F(QVRTUpdateReminderTest, ADeniedOrFailedRequestLeavesPostingOff) {
    struct Case {
        bool granted;
        std::optional<platform::Failure> error;
    };
    for (const auto& c : std::vector<Case>{{false, std::nullopt},
                                           {true, platform::Failure{"UNErrorDomain", 1, "no"}}}) {
        // A reminder asks only once, so each case needs its own.
        auto fresh = std::make_shared<QVRTUpdateReminder>();
        fresh->requestNotificationAuthorization();
        sim().runUntilIdle();
        ASSERT_TRUE(center().answerAuthorization(c.granted, c.error));
        EXPECT_FALSE(fresh->canPostNotification);
    }
}

TEST_F(QVRTUpdateReminderTest, AnAnswerAfterTheReminderWentIsDropped) {
    reminder->requestNotificationAuthorization();
    sim().runUntilIdle();
    // The question is still open when the test lets go of the reminder. The centre can still
    // deliver the answer, which must not touch what is gone.
    reminder.reset();
    EXPECT_TRUE(center().answerAuthorization(true));
}

// The update waits quietly only if it needs no immediate focus, the app is inactive and
// notifications can be posted. The first case is that one; each of the others breaks at least one
// condition and shows the update now.
TEST_F(QVRTUpdateReminderTest, ShowsAScheduledUpdateNowUnlessItCanRemindQuietly) {
    struct Case {
        bool immediateFocus;
        bool active;
        bool canPost;
        bool showNow;
    };
    const std::vector<Case> cases{
        {false, false, true, false}, {true, false, true, true}, {false, true, true, true},
        {false, false, false, true}, {true, true, false, true},
    };
    EXPECT_TRUE(reminder->supportsQuietReminders());
    for (const auto& c : cases) {
        application().active = c.active;
        reminder->canPostNotification = c.canPost;
        EXPECT_EQ(reminder->shouldShowScheduledUpdateNow(update, c.immediateFocus), c.showNow)
            << c.immediateFocus << c.active << c.canPost;
    }
}

// The first argument says whether the framework shows the update itself; a notification on top of
// that would be redundant.
TEST_F(QVRTUpdateReminderTest, PostsOnlyWhenTheFrameworkWillNotShowTheUpdate) {
    reminder->willShowUpdate(true, update, {});
    EXPECT_TRUE(center().added.empty());
    reminder->willShowUpdate(false, update, {true});
    EXPECT_EQ(center().added, std::vector<NotificationRequest>{reminderRequest()});
}

TEST_F(QVRTUpdateReminderTest, TheAttentionAndTheFlowsEndRemoveTheNotification) {
    reminder->postUpdateNotification(update);
    ASSERT_EQ(center().delivered.size(), 1u);
    reminder->updateGotAttention(update);
    EXPECT_TRUE(center().delivered.empty());
    // Asks for removal again although nothing is left, so two removals are recorded. Repeating it
    // does no harm.
    reminder->updateFlowWillEnd();
    EXPECT_EQ(center().removals, (std::vector<std::vector<std::string>>{{"QVRTUpdateAvailable"},
                                                                        {"QVRTUpdateAvailable"}}));
}

// No permission has been answered here, yet the notification is posted: postUpdateNotification
// does not check canPostNotification, which is weighed in shouldShowScheduledUpdateNow.
TEST_F(QVRTUpdateReminderTest, PresentsAsABannerWithSoundWhileActive) {
    reminder->requestNotificationAuthorization();
    application().active = true;
    reminder->postUpdateNotification(update);
    EXPECT_EQ(center().presentationAnswers, std::vector<unsigned>{18});
    EXPECT_EQ(center().delivered.size(), 1u);
}

// Only the default action on the reminder's own notification activates the app and shows the
// update. Other actions and identifiers do nothing, but the completion must still be called for
// them.
TEST_F(QVRTUpdateReminderTest, Responses) {
    struct Case {
        std::string identifier;
        std::string action;
        bool acts;
    };
    const std::vector<Case> cases{
        {"QVRTUpdateAvailable", "default", true},
        {"QVRTUpdateAvailable", "Show", false},
        {"SomethingElse", "default", false},
    };
    reminder->requestNotificationAuthorization();
    for (const auto& c : cases) {
        // Both counters restart for each case, so the expected value is 1 or 0 rather than a
        // running total.
        application().activateCalls = 0;
        shown = 0;
        NotificationRequest request{c.identifier, {}};
        EXPECT_TRUE(center().respond(request, c.action)) << "completion called";
        EXPECT_EQ(application().activateCalls, c.acts ? 1 : 0) << c.identifier << c.action;
        EXPECT_EQ(shown, c.acts ? 1 : 0) << c.identifier << c.action;
    }
    // The callback is optional, and an empty one must not be called.
    reminder->showUpdateInFocus = nullptr;
    application().activateCalls = 0;
    EXPECT_TRUE(center().respond(reminderRequest()));
    EXPECT_EQ(application().activateCalls, 1) << "activates even with nothing to show";
}

// A name that is empty or not a string counts as missing, so an empty string or the integer 3 as
// display name falls through to the bundle name. The last resort is the process name, here that of
// the test program; renaming that program breaks the final two cases.
TEST_F(QVRTUpdateReminderTest, AppDisplayNameIsTheDisplayNameThenBundleNameThenProcessName) {
    struct Case {
        PlistValue::Dictionary keys;
        std::string name;
    };
    const std::vector<Case> cases{
        {{{"CFBundleDisplayName", PlistValue::string("Shown")},
          {"CFBundleName", PlistValue::string("Bundle")}},
         "Shown"},
        {{{"CFBundleDisplayName", PlistValue::string("")},
          {"CFBundleName", PlistValue::string("Bundle")}},
         "Bundle"},
        {{{"CFBundleDisplayName", PlistValue::integer(3)},
          {"CFBundleName", PlistValue::string("Bundle")}},
         "Bundle"},
        {{{"CFBundleName", PlistValue::string("")}}, "shell_tests"},
        {{}, "shell_tests"},
    };
    for (const auto& c : cases) {
        info.set(c.keys);
        EXPECT_EQ(shell::appDisplayName(), c.name);
    }
}

} // namespace
