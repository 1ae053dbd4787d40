/*
 * Runs QVRTUpdater against the simulated system's update framework and notification centre, so
 * that both sides of each exchange can be seen. Tests set the framework's starting values or the
 * information keys first, then obtain a wrapper, which makes the framework's updater. They then
 * act either through the wrapper or as the framework, and compare the wrapper's observable values
 * with the calls the simulation recorded. Work that is queued needs runUntilIdle before its traces
 * are counted.
 */
#include <gtest/gtest.h>

#include "platform/observation.h"
#include "platform/sim/sim_locale_settings.h"
#include "platform/sim/sim_software_update.h"
#include "platform/sim/sim_system.h"
#include "platform/sim/sim_user_notifications.h"
#include "platform/text/base64.h"
#include "platform/ui/application.h"
#include "shell/updater/qvrt_updater.h"
#include "support/info_keys.h"
#include "support/sim_test.h"

using platform::PlistValue;
using shell::QVRTUpdater;

namespace {

// 32 bytes is the one length that the configuration check accepts; ConfigurationProblems shows 31
// and 33 refused.
const std::string goodKey = platform::base64::encode(std::vector<std::uint8_t>(32, 7));
// Has to stay below goodKey: objects at namespace scope in one file are initialised from top to
// bottom, and this one copies the key.
const PlistValue::Dictionary soundKeys{
    {"RevelaUpdateFeedURL", PlistValue::string("https://example.org/feed.xml")},
    {"RevelaUpdateSigningKey", PlistValue::string(goodKey)},
};

class QVRTUpdaterTest : public SimTest {
protected:
    // A reference into the running simulation, so starting values set through it before the
    // wrapper is made are those the wrapper finds.
    platform::sim::SimSoftwareUpdate& framework() {
        return sim().get<platform::sim::SimSoftwareUpdate>();
    }
    platform::sim::SimUserNotificationCenter& notifications() {
        return sim().get<platform::sim::SimUserNotificationCenter>();
    }
    // Call this only while a wrapper lives: the pointer is null once the wrapper has gone, and it
    // is dereferenced unchecked.
    platform::sim::SimUpdater& updater() { return *framework().updater(); }

    // Whether reading the value with observation tracking sees a change when act runs.
    template <class Read, class Act>
    bool notices(Read read, Act act) {
        // The flag is read as soon as act returns, so only a change reported during act counts.
        // One reported later from the event loop would give false.
        bool changed = false;
        platform::withObservationTracking(read, [&] { changed = true; });
        act();
        return changed;
    }
};

// "3.0rc2" has neither an a nor a b, so it passes through "rc" alone, and "1.0RC1" needs the
// lower-casing as well. A missing version counts as a release, like an empty one.
TEST(PrereleaseVersion, LettersAOrBOrRcAnywhereOnceLowerCased) {
    struct Case {
        std::optional<std::string_view> version;
        bool prerelease;
    };
    const std::vector<Case> cases{
        {"2.0b3", true}, {"1.5a1", true},  {"3.0rc2", true},      {"2.0 Beta", true},
        {"1.0B2", true}, {"1.0RC1", true}, {"2.0", false},        {"2.0.1", false},
        {"1.0", false},  {"", false},      {std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell::isPrereleaseVersion(c.version), c.prerelease)
            << (c.version ? *c.version : "(none)");
}

// One shared wrapper serves every turn of the loop, yet the answer goes from "beta" to no channel
// when the version does. The channels must therefore be worked out when the framework asks, not
// stored when the wrapper is made.
TEST_F(QVRTUpdaterTest, PrereleaseBuildsTakeTheBetaChannel) {
    struct Case {
        std::optional<PlistValue> version;
        bool prerelease;
    };
    const std::vector<Case> cases{
        {PlistValue::string("0.2b1"), true},
        {PlistValue::string("0.2"), false},
        {PlistValue::integer(2), false},
        {std::nullopt, false},
    };
    for (const auto& c : cases) {
        PlistValue::Dictionary keys;
        // An absent version leaves the key out altogether, which differs from the integer case,
        // where the key is there with the wrong type.
        if (c.version)
            keys["CFBundleShortVersionString"] = *c.version;
        InfoKeys info(keys);
        EXPECT_EQ(shell::isPrereleaseBuild(), c.prerelease);
        // Must come before updater() is used, since the wrapper brings the framework's updater
        // into being.
        auto& wrapper = QVRTUpdater::shared();
        EXPECT_EQ(updater().askAllowedChannels(),
                  c.prerelease ? std::set<std::string>{"beta"} : std::set<std::string>{});
        (void)wrapper;
    }
}

TEST_F(QVRTUpdaterTest, StartsFromTheFrameworksValuesAndFollowsCanCheck) {
    auto date = platform::WallTime(std::chrono::seconds(1'700'000'000));
    // Set before the wrapper is made, as it copies both values then. The empty list of writes
    // below shows that the copying is not echoed back to the framework.
    framework().initialAutomaticChecks = true;
    framework().initialLastCheckDate = date;
    auto& wrapper = QVRTUpdater::shared();
    EXPECT_EQ(framework().controllersMade, 1);
    EXPECT_EQ(updater().startCalls, 0) << "made not started";
    EXPECT_TRUE(wrapper.checksAutomatically());
    EXPECT_EQ(wrapper.lastCheckDate(), date);
    EXPECT_FALSE(wrapper.canCheckForUpdates());
    EXPECT_TRUE(updater().automaticWrites.empty());

    auto later = date + std::chrono::hours(25);
    EXPECT_TRUE(notices([&] { (void)wrapper.canCheckForUpdates(); },
                        [&] { updater().frameworkSetCanCheck(true); }));
    EXPECT_TRUE(wrapper.canCheckForUpdates());
    // The date follows only when can-check changes, as the framework writes it before.
    updater().frameworkSetLastCheckDate(later);
    EXPECT_EQ(wrapper.lastCheckDate(), date);
    // Can-check is already true here, so setting it to true again would be no change. Going
    // through false makes one, and the later date comes across.
    updater().frameworkSetCanCheck(false);
    updater().frameworkSetCanCheck(true);
    EXPECT_EQ(wrapper.lastCheckDate(), later);
    EXPECT_EQ(&QVRTUpdater::shared(), &wrapper);
}

TEST_F(QVRTUpdaterTest, TheCheckCommandReachesTheFramework) {
    auto& wrapper = QVRTUpdater::shared();
    wrapper.runUpdateCheck();
    // The reminder has a road of its own to the same command, hence two calls in the count.
    wrapper.reminder->showUpdateInFocus();
    EXPECT_EQ(updater().checkCalls, 2);
}

TEST_F(QVRTUpdaterTest, TheSetterWritesTheFrameworkAndAsksPermissionWhenTurnedOn) {
    auto& wrapper = QVRTUpdater::shared();
    EXPECT_TRUE(notices([&] { (void)wrapper.checksAutomatically(); },
                        [&] { wrapper.setChecksAutomatically(true); }));
    EXPECT_TRUE(updater().automaticallyChecksForUpdates());
    sim().runUntilIdle();
    EXPECT_EQ(notifications().authorizationRequests, std::vector<unsigned>{6});
    EXPECT_EQ(notifications().delegate(), wrapper.reminder);

    wrapper.setChecksAutomatically(false);
    wrapper.setChecksAutomatically(true);
    sim().runUntilIdle();
    // Off and on again gives three writes but still a single permission request, so the request
    // depends on more than the switch being turned on.
    EXPECT_EQ(updater().automaticWrites, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(notifications().authorizationRequests.size(), 1u) << "asked once per process";

    // Setting the value the framework already has writes nothing.
    wrapper.setChecksAutomatically(true);
    EXPECT_EQ(updater().automaticWrites.size(), 3u);
}

TEST_F(QVRTUpdaterTest, TurningChecksOffAsksForNothing) {
    // Starts switched on so that turning it off is a real change; the setter writes nothing when
    // the value is the same.
    framework().initialAutomaticChecks = true;
    auto& wrapper = QVRTUpdater::shared();
    wrapper.setChecksAutomatically(false);
    sim().runUntilIdle();
    EXPECT_EQ(updater().automaticWrites, std::vector<bool>{false});
    EXPECT_TRUE(notifications().authorizationRequests.empty());
    EXPECT_FALSE(wrapper.reminder->hasRequestedAuthorization);
}

TEST_F(QVRTUpdaterTest, TheFrameworksOwnChangeIsFollowedWithoutWriteBack) {
    auto& wrapper = QVRTUpdater::shared();
    // The same switch as in the setter's test, but thrown by the framework: the wrapper follows
    // without writing back, and without asking permission even though checks went on.
    EXPECT_TRUE(notices([&] { (void)wrapper.checksAutomatically(); },
                        [&] { updater().frameworkSetAutomaticallyChecks(true); }));
    EXPECT_TRUE(wrapper.checksAutomatically());
    updater().frameworkSetAutomaticallyChecks(false);
    EXPECT_FALSE(wrapper.checksAutomatically());
    sim().runUntilIdle();
    EXPECT_TRUE(updater().automaticWrites.empty());
    EXPECT_TRUE(notifications().authorizationRequests.empty());
}

TEST_F(QVRTUpdaterTest, StartAsksPermissionOnlyWithAutomaticChecks) {
    for (bool automatic : {false, true}) {
        framework().initialAutomaticChecks = automatic;
        // The notification centre outlives the turns, so only the difference belongs to this one.
        auto before = notifications().authorizationRequests.size();
        // A fresh wrapper for each turn, because shared() keeps returning the same object, which
        // took its starting value once. The new updater also counts its start calls from zero.
        auto wrapper = QVRTUpdater::make();
        wrapper->start();
        sim().runUntilIdle();
        EXPECT_EQ(updater().startCalls, 1);
        EXPECT_EQ(notifications().authorizationRequests.size() - before, automatic ? 1u : 0u);
    }
}

TEST_F(QVRTUpdaterTest, AFailedStartIsTheProblemAndOneLineOfStandardOutput) {
    InfoKeys info({});
    auto& wrapper = QVRTUpdater::shared();
    // Set after the wrapper exists, because the failure belongs to its updater, and before start,
    // which meets it.
    updater().startFailure = platform::Failure{"RevelaUpdateErrorDomain", 4,
                                               "The update feed must be fetched over https."};
    testing::internal::CaptureStdout();
    EXPECT_TRUE(notices([&] { (void)wrapper.configurationProblem(); }, [&] { wrapper.start(); }));
    auto output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "QVRTUpdater: Error Domain=RevelaUpdateErrorDomain Code=4 \"The update feed "
                      "must be fetched over https.\"\n");
    EXPECT_EQ(wrapper.startFailureDescription(), "The update feed must be fetched over https.");
    // The start failure wins over the missing feed URL.
    EXPECT_EQ(wrapper.configurationProblem(), "The update feed must be fetched over https.");
}

TEST_F(QVRTUpdaterTest, ASuccessfulStartChangesNothingObservable) {
    // With sound keys there is no problem before or after the start, so a notice here could only
    // come from a needless write.
    InfoKeys info(soundKeys);
    auto& wrapper = QVRTUpdater::shared();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(notices([&] { (void)wrapper.configurationProblem(); }, [&] { wrapper.start(); }));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(wrapper.configurationProblem(), std::nullopt);
}

TEST_F(QVRTUpdaterTest, ConfigurationProblems) {
    // 31, 32 and 33 bytes all encode to 44 Base64 characters, differing only in padding. The three
    // lengths can thus be told apart only by the decoded bytes, not by the length of the text.
    auto key = [](std::size_t bytes) {
        return PlistValue::string(platform::base64::encode(std::vector<std::uint8_t>(bytes, 1)));
    };
    const std::string noFeed(shell::noFeedURLProblem);
    const std::string noKey(shell::noSigningKeyProblem);
    struct Case {
        std::string name;
        std::optional<PlistValue> feed;
        std::optional<PlistValue> signingKey;
        std::optional<std::string> problem;
    };
    const auto https = PlistValue::string("https://updates.example.org/appcast.xml");
    // With both values missing the feed is reported, so it is checked first.
    const std::vector<Case> cases{
        {"sound", https, key(32), std::nullopt},
        {"no feed", std::nullopt, key(32), noFeed},
        {"no feed nor key", std::nullopt, std::nullopt, noFeed},
        {"feed not a text", PlistValue::integer(1), key(32), noFeed},
        {"feed not a URL", PlistValue::string("updates.example.org"), key(32), noFeed},
        {"feed with a space", PlistValue::string("https://example.org/a b"), key(32), noFeed},
        {"no key", https, std::nullopt, noKey},
        {"key of 31 bytes", https, key(31), noKey},
        {"key of 33 bytes", https, key(33), noKey},
        {"key not a text", https, PlistValue::data(std::vector<std::uint8_t>(32, 1)), noKey},
        {"key not Base64", https, PlistValue::string("not base64 at all!"), noKey},
        {"key with white space", https, PlistValue::string(" " + *key(32).asString()), noKey},
    };
    // Never started in this test, so no start failure can hide the configuration's problem. The
    // keys change under it each turn, so the problem has to be computed on each call.
    auto& wrapper = QVRTUpdater::shared();
    for (const auto& c : cases) {
        PlistValue::Dictionary keys;
        if (c.feed)
            keys["RevelaUpdateFeedURL"] = *c.feed;
        if (c.signingKey)
            keys["RevelaUpdateSigningKey"] = *c.signingKey;
        InfoKeys info(keys);
        EXPECT_EQ(wrapper.configurationProblem(), c.problem) << c.name;
    }
    // Spelled out because the cases above compare with the constant itself and would not notice a
    // change in its wording.
    EXPECT_EQ(noKey, "No update signing key is set, so no update could be verified. Run "
                     "\u201Cpomodeck-revela-update-keys generate SECRET-KEY-FILE\u201D and put "
                     "the public key it prints into the \u201CRevelaUpdateSigningKey\u201D "
                     "information key.");
}

TEST_F(QVRTUpdaterTest, LastCheckedTextInTheCurrentLocaleAndZone) {
    // 2024-01-05 15:04:09 UTC.
    auto date = platform::WallTime(std::chrono::seconds(1'704'467'049));
    EXPECT_EQ(shell::lastCheckedText(date), "Last checked Jan 5, 2024, 3:04\u202FPM.");
    auto& settings = sim().get<platform::sim::SimLocaleSettings>();
    // Tokyo is nine hours ahead, so 15:04 on the 5th becomes 00:04 on the 6th: the date has to
    // move with the time. Both settings are read anew on each call.
    settings.timeZone = "Asia/Tokyo";
    EXPECT_EQ(shell::lastCheckedText(date), "Last checked Jan 6, 2024, 12:04\u202FAM.");
    settings.locale = "de_DE";
    EXPECT_EQ(shell::lastCheckedText(date), "Last checked 06.01.2024, 00:04.");
}

TEST_F(QVRTUpdaterTest, ClosuresHoldTheWrapperWeakly) {
    auto wrapper = QVRTUpdater::make();
    // Keeps the reminder alive past its wrapper. If its closure held the wrapper strongly, the
    // weak pointer would not expire below.
    auto reminder = wrapper->reminder;
    std::weak_ptr<QVRTUpdater> weak = wrapper;
    wrapper.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(this->framework().updater(), nullptr) << "the controller went with the wrapper";
    // Has no wrapper left to reach; the test passes when the call simply returns.
    reminder->showUpdateInFocus();
}

// A scheduled check finds an update while another application is active: no window, a
// notification; its click brings the program forward and the check command shows the update;
// turning to it removes the notification.
TEST_F(QVRTUpdaterTest, TheQuietReminderRoadEndToEnd) {
    InfoKeys info({{"CFBundleDisplayName", PlistValue::string("Tool")}});
    const platform::UpdateItem update{"2.1", "2.1.0"};
    const platform::NotificationRequest reminderRequest{
        "QVRTUpdateAvailable", {"Tool 2.1 is available", "Click to see it and download it.", true}};
    // With automatic checks on, start asks for permission, which leaves a request for
    // answerAuthorization to answer.
    framework().initialAutomaticChecks = true;
    auto& wrapper = QVRTUpdater::shared();
    wrapper.start();
    sim().runUntilIdle();
    ASSERT_TRUE(notifications().answerAuthorization(true));
    auto& updater = this->updater();

    EXPECT_FALSE(updater.runScheduledUpdate(update)) << "held back";
    EXPECT_EQ(notifications().delivered,
              std::vector<platform::NotificationRequest>{reminderRequest});
    EXPECT_EQ(updater.checkCalls, 0);

    EXPECT_TRUE(notifications().respond(notifications().delivered.front()));
    EXPECT_TRUE(platform::application().isActive());
    EXPECT_EQ(updater.checkCalls, 1) << "the check command shows the update";
    updater.userTurnsToUpdate(update);
    EXPECT_TRUE(notifications().delivered.empty());

    // Now active: the next scheduled update shows at once and posts nothing.
    auto posted = notifications().added.size();
    // The program became active through the click, so the same update now takes the other branch.
    // Posts are counted in added because delivered has just been emptied.
    EXPECT_TRUE(updater.runScheduledUpdate(update));
    EXPECT_EQ(notifications().added.size(), posted);
}

} // namespace
