/*
 * Tests the steps taken at launch: turning command line files into a service request, claiming the
 * single instance, starting the updater, offering relocation and counting launches for the beta
 * notice. A request either goes to a copy that is already running, whose answer becomes the exit
 * status, or waits in the first copy until the services provider is set. The simulated channel
 * stands for both sides of that exchange. Files and folders are made in temporary directories, and
 * the queue has to be drained before the results of a served request can be seen.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/defaults/bundle.h"
#include "platform/defaults/user_defaults.h"
#include "platform/desktop/services.h"
#include "platform/sim/sim_alert_presenter.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_home_directory.h"
#include "platform/sim/sim_single_instance.h"
#include "platform/sim/sim_software_update.h"
#include "shell/launch_steps.h"
#include "support/info_keys.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using platform::PlistValue;
using platform::ServiceRequest;
using Claim = platform::SingleInstance::Claim;
namespace fs = std::filesystem;

namespace {

// Serves the channel's requests from a temporary home, so the items folder that a served request
// creates lies inside it and goes with the test.
class LaunchStepsTest : public SimTest {
protected:
    LaunchStepsTest() {
        sim().get<platform::sim::SimHomeDirectory>().setPath(home.path().string());
        platform::serveSingleInstanceRequests(channel());
    }
    platform::sim::SimSingleInstance& channel() {
        return sim().get<platform::sim::SimSingleInstance>();
    }
    fs::path itemsFolder() const { return home.path() / "Library/Pomodeck Revela Items"; }
    // The result can be dereferenced without a check because the option is always the first
    // argument. With no files it is still a request, only one with an empty list.
    ServiceRequest requestFor(const std::vector<std::string>& files) {
        std::vector<std::string> arguments{"--add-to-items"};
        arguments.insert(arguments.end(), files.begin(), files.end());
        return *shell::launchServiceRequest(arguments);
    }

    TempDir home;
    TempDir files;
};

TEST(LaunchServiceRequest, TheFilesAfterTheOptionAsFileURLs) {
    TempDir dir;
    auto file = dir.write("Notes.txt", "");
    auto folder = dir.mkdir("Projects");
    auto previous = fs::current_path();
    // "Projects" is a relative argument and is resolved against the current directory. That
    // setting belongs to the whole process, so it is put back before the first assertion that
    // could leave the test.
    fs::current_path(dir.path());
    auto request = shell::launchServiceRequest({"--add-to-items", file.string(), "Projects", ""});
    fs::current_path(previous);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->message, "addToPomodeckRevelaItems");
    // Each entry ends in CR LF, the last one included. The folder's URL is made as a directory
    // URL, and the empty argument adds no entry.
    EXPECT_EQ(request->uriList, platform::Url::fileURLWithPath(file.string()).string() + "\r\n" +
                                    platform::Url::fileURLWithPath(folder.string(), true).string() +
                                    "\r\n");
    // Without the option there is no request at all, whereas the option alone gives a request with
    // an empty list.
    EXPECT_EQ(shell::launchServiceRequest({"-platform", "xcb"}), std::nullopt);
    EXPECT_EQ(shell::launchServiceRequest({"--add-to-items"})->uriList, "");
    std::vector<std::string> many{"--add-to-items"};
    // Each path has 251 characters, so 5000 of them come to 1,255,000 before any URL prefix or
    // line end, more than the 1,048,576 of 1 MiB. The list is then dropped whole, not cut short.
    for (int i = 0; i < 5000; ++i)
        many.push_back("/" + std::string(250, 'a'));
    EXPECT_EQ(shell::launchServiceRequest(many)->uriList, "") << "over 1 MiB holds no files";
}

TEST_F(LaunchStepsTest, ARunningCopyTakesTheRequestAndItsAnswerIsTheExitStatus) {
    channel().answer = Claim::handedOver;
    auto request = requestFor({files.write("a", "").string()});
    // A value is the exit status this process should end with, and no value means that it goes on
    // launching. Here the other copy took the request and reported no error, which gives 0.
    EXPECT_EQ(shell::claimWithServiceRequest({}, request), 0);
    EXPECT_EQ(channel().handedOver, std::vector<ServiceRequest>{request});
    channel().otherCopysAnswer = "No files or folders were sent to Pomodeck Revela.";
    testing::internal::CaptureStderr();
    // The other copy's error text is passed on to standard error with a line end, and the status
    // becomes 1.
    EXPECT_EQ(shell::claimWithServiceRequest({}, requestFor({})), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "No files or folders were sent to Pomodeck Revela.\n");
    // A copy that holds the claim but stays silent counts as a failure, with a message made on
    // this side.
    channel().answer = Claim::unanswered;
    testing::internal::CaptureStderr();
    EXPECT_EQ(shell::claimWithServiceRequest({}, request), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Pomodeck Revela is already running but did not answer.\n");
}

TEST_F(LaunchStepsTest, TheFirstCopyServesItsOwnRequestOnceTheProviderIsSet) {
    auto request = requestFor({files.write("Notes.txt", "").string()});
    EXPECT_EQ(shell::claimWithServiceRequest({}, request), std::nullopt);
    sim().runUntilIdle();
    EXPECT_FALSE(fs::exists(itemsFolder())) << "waits for start-up";
    // Setting the provider lets the waiting request through; the file then appears once the queue
    // has run.
    shell::setServicesProviderAtLaunch();
    sim().runUntilIdle();
    EXPECT_TRUE(fs::exists(itemsFolder() / "Notes.txt"));
}

TEST_F(LaunchStepsTest, LaterLaunchesRequestThroughTheChannel) {
    EXPECT_EQ(channel().claim([] {}), Claim::first);
    shell::setServicesProviderAtLaunch();
    // An accepted request only means that this copy will serve it. The outcome follows as a reply
    // after the queue has run.
    ASSERT_TRUE(channel().anotherLaunchRequests(requestFor({files.write("b.txt", "").string()})));
    ASSERT_TRUE(channel().anotherLaunchRequests(requestFor({})));
    sim().runUntilIdle();
    // Replies come in the order of the requests. No text stands for success, so the second request
    // fails without spoiling the first.
    EXPECT_EQ(channel().replies,
              (std::vector<std::optional<std::string>>{
                  std::nullopt, "No files or folders were sent to Pomodeck Revela."}));
    EXPECT_TRUE(fs::exists(itemsFolder() / "b.txt"));
    // Once the claim is released, nobody is there to take a request, and a further launch is told
    // so.
    channel().release();
    EXPECT_FALSE(channel().anotherLaunchRequests(requestFor({})));
}

TEST_F(LaunchStepsTest, TheUpdaterStarts) {
    shell::startUpdaterAtLaunch();
    EXPECT_EQ(sim().get<platform::sim::SimSoftwareUpdate>().updater()->startCalls, 1);
}

TEST_F(LaunchStepsTest, RelocationLooksAtTheBundle) {
    EXPECT_FALSE(shell::relocateAtLaunch()) << "no bundle known";
    TempDir image;
    auto tree = image.mkdir("Tool");
    // A known bundle that lies on no disk image is left alone without an alert.
    platform::mainBundle().setBundleFolder(tree);
    EXPECT_FALSE(shell::relocateAtLaunch());
    EXPECT_TRUE(sim().get<platform::sim::SimAlertPresenter>().shown.empty());
    // The bundle's parent is now registered as a disk image, so the same bundle counts as
    // misplaced.
    sim().get<platform::sim::SimVolumes>().diskImages.insert(image.path().string());
    // Answers are button positions counted from 0, so 1 is the second button, which declines.
    sim().get<platform::sim::SimAlertPresenter>().answers = {1};
    EXPECT_FALSE(shell::relocateAtLaunch()) << "declined";
    EXPECT_EQ(sim().get<platform::sim::SimAlertPresenter>().shown.size(), 1u);
}

TEST_F(LaunchStepsTest, OnlyAPrereleaseBuildCountsItsLaunchesAndShowsTheNotice) {
    TempDir tree;
    platform::mainBundle().setBundleFolder(tree.path());
    auto& defaults = platform::standardUserDefaults();
    struct Case {
        std::optional<std::string> version;
        bool counted;
    };
    // A "b" or "rc" part makes a version a prerelease. A low number such as "0.1" does not, and
    // neither does a missing version.
    const std::vector<Case> cases{
        {"0.1", false}, {"2.0.1", false}, {std::nullopt, false}, {"0.2b1", true}, {"1.0rc2", true},
    };
    InfoKeys info({});
    std::ofstream(info.folder() / "BetaNotice.html") << "<p>This is a beta.</p>";
    for (const auto& c : cases) {
        PlistValue::Dictionary keys;
        if (c.version)
            keys["CFBundleShortVersionString"] = PlistValue::string(*c.version);
        info.set(keys);
        (void)defaults.removeObjectForKey("LaunchCount");
        std::vector<int> shownAt;
        // Each round makes a new notice object, as a new launch would, so the count survives only
        // in the user defaults. The notice opens at the second and the ninth launch.
        for (int launch = 1; launch <= 9; ++launch) {
            auto notice = std::make_shared<shell::BetaNotice>(defaults);
            shell::noteLaunchForBetaNotice(*notice);
            sim().runUntilIdle();
            if (notice->window)
                shownAt.push_back(launch);
        }
        auto label = c.version.value_or("no version");
        EXPECT_EQ(defaults.integerForKey("LaunchCount"), c.counted ? 9 : 0) << label;
        EXPECT_EQ(shownAt, (c.counted ? std::vector<int>{2, 9} : std::vector<int>{})) << label;
    }
}

TEST_F(LaunchStepsTest, TheLaunchCountSkipsTestEnvironmentsAndReadOnlyVolumes) {
    TempDir tree;
    platform::mainBundle().setBundleFolder(tree.path());
    InfoKeys info({{"CFBundleShortVersionString", PlistValue::string("0.2b1")}});
    auto& defaults = platform::standardUserDefaults();
    // Plays one launch and returns the stored total, so an unchanged number means that the launch
    // was not counted.
    auto count = [&] {
        auto notice = std::make_shared<shell::BetaNotice>(defaults);
        shell::noteLaunchForBetaNotice(*notice);
        return defaults.integerForKey("LaunchCount");
    };
    EXPECT_EQ(count(), 1);
    // The variable belongs to the whole process, so it is taken out again before the read-only
    // volume is tried by itself.
    setenv("XCTestSessionIdentifier", "1", 1);
    EXPECT_EQ(count(), 1);
    unsetenv("XCTestSessionIdentifier");
    // Marks the volume that holds the bundle folder as read-only.
    sim().get<platform::sim::SimVolumes>().volumes[tree.path().string()] =
        std::optional<bool>(true);
    EXPECT_EQ(count(), 1);
    sim().get<platform::sim::SimVolumes>().volumes.clear();
    // Both skipped launches left the total at 1, so this one brings it to 2.
    EXPECT_EQ(count(), 2);
}

} // namespace
