/*
 * Drives the service that takes file URLs from a pasteboard and adds them to the items folder,
 * from the request to the alert that reports failures. A request is answered before perform()
 * returns, with no value or an error text; the adding waits until the simulator's queues run, so
 * the tests call runUntilIdle() before they look for the results. The service is one shared
 * object, which the fixture points at a new temporary home for each test. Alert texts are checked
 * through showAddResult, and the joining of several results into few alerts through
 * gatherAddResult and whole requests.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/desktop/services.h"
#include "platform/sim/sim_alert_presenter.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_home_directory.h"
#include "platform/sim/sim_main_queue.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"
#include "system/add_to_items_service.h"

using bridges::AddToItemsService;
using bridges::ItemsFolder;
using platform::Url;

namespace {

class AddToItemsServiceTest : public SimTest {
protected:
    AddToItemsServiceTest() {
        // Members are initialised before a constructor's body runs, so home exists here although
        // it is declared at the end of the class.
        sim().get<platform::sim::SimHomeDirectory>().setPath(home.path().string());
        // Replaces the setting that an earlier test's fixture made on the shared service. Library
        // does not exist in the new home, so its absence later proves that nothing has been
        // written.
        AddToItemsService::shared().itemsFolderURL = [this] {
            return Url::fileURLWithPath((home.path() / "Library/Pomodeck Revela Items").string(),
                                        true);
        };
    }
    platform::sim::SimAlertPresenter& alerts() {
        return sim().get<platform::sim::SimAlertPresenter>();
    }
    // One item carries the URLs as a single URI list, so several files arrive in one request and
    // are counted together.
    platform::Pasteboard pasteboardOf(const std::vector<Url>& urls) {
        platform::TransferItem item;
        item.setData(platform::ContentType::url(), platform::uriList(urls));
        return {{item}};
    }
    // Reads the reply as soon as perform() returns, so an error text here also proves that the
    // answer did not wait for a queue. No value means that the request was accepted, not that the
    // items were added.
    std::optional<std::string> request(const platform::Pasteboard& pasteboard) {
        std::optional<std::string> reply;
        platform::services().perform(std::string(AddToItemsService::message), pasteboard, "",
                                     [&](std::optional<std::string> error) { reply = error; });
        return reply;
    }
    // Writes the file first, so the item exists when the service gets to it. Tests that need a
    // failing item build a URL under files and write nothing there.
    Url file(const std::string& name) {
        return Url::fileURLWithPath(files.write(name, "x").string());
    }

    // The sources have a folder of their own, so making them leaves the home untouched.
    TempDir home;
    TempDir files;
};

TEST_F(AddToItemsServiceTest, AddsThroughTheServicesProviderAndSaysNothingOnSuccess) {
    // perform() reaches the service through the registered provider, so the tests that send a
    // request register it first.
    platform::services().setServicesProvider(AddToItemsService::shared().provider());
    EXPECT_EQ(request(pasteboardOf({file("Notes.txt")})), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Library")) << "written later";
    sim().runUntilIdle();
    EXPECT_TRUE(std::filesystem::exists(home.path() / "Library/Pomodeck Revela Items/Notes.txt"));
    EXPECT_TRUE(alerts().shown.empty());
}

TEST_F(AddToItemsServiceTest, NoFileURLsIsTheErrorAndStartsNothing) {
    platform::services().setServicesProvider(AddToItemsService::shared().provider());
    // An empty pasteboard and one that holds only a web address are refused alike, since neither
    // has a file URL.
    for (const auto& pasteboard :
         {platform::Pasteboard{}, pasteboardOf({*Url::parse("https://example.org/")})}) {
        EXPECT_EQ(request(pasteboard), "No files or folders were sent to Pomodeck Revela.");
        // Has to be checked before runUntilIdle(), which would empty the queue and hide work that
        // was started.
        EXPECT_EQ(sim().backgroundQueue().pendingCount(), 0u);
    }
    sim().runUntilIdle();
    EXPECT_TRUE(alerts().shown.empty());
    // A proper request is still accepted after the two refusals.
    EXPECT_EQ(request(pasteboardOf({file("a")})), std::nullopt);
}

TEST_F(AddToItemsServiceTest, AnotherMessageIsRefused) {
    platform::services().setServicesProvider(AddToItemsService::shared().provider());
    std::optional<std::string> reply;
    // Sent without request(), which puts in the service's own message. The pasteboard is a valid
    // one, so the unknown message is the only ground for the refusal.
    platform::services().perform("somethingElse", pasteboardOf({file("a")}), "",
                                 [&](std::optional<std::string> error) { reply = error; });
    EXPECT_TRUE(reply);
    sim().runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(home.path() / "Library"));
}

TEST_F(AddToItemsServiceTest, ResultAlerts) {
    auto folder = Url::fileURLWithPath("/home/u/Library/Pomodeck Revela Items", true);
    struct Case {
        std::string name;
        ItemsFolder::AddResult result;
        std::optional<platform::Alert> alert;
    };
    // Added items matter here by their number alone, so one URL can be repeated.
    const Url added = Url::fileURLWithPath("/x/a");
    // Fourteen failures against a list that stops at twelve: the text names f1 to f12 and closes
    // with 14 - 12 = 2 more, while the title counts 14 of 15 because one item was added.
    std::vector<ItemsFolder::Problem> fourteen;
    std::string listed;
    for (int n = 1; n <= 14; ++n) {
        fourteen.push_back({"f" + std::to_string(n), "gone"});
        if (n <= 12)
            listed += "\u201Cf" + std::to_string(n) + "\u201D (gone)\n";
    }
    // Each "e" with its combining accent is one character of two code points and three bytes. The
    // 80 that remain come to 160 code points, as many as the 160 letters left of the long reason,
    // although they take 240 bytes.
    std::string longName, cutName;
    for (int n = 0; n < 200; ++n)
        longName += "e\u0301";
    for (int n = 0; n < 80; ++n)
        cutName += "e\u0301";
    // A result lists the added URLs, the problems and the folder's failure, in that order. An item
    // that was alone in its request is named in the title; otherwise the title counts failures
    // against added plus failed, so two added and one failed give "1 of 3".
    const std::vector<Case> cases{
        {"all added", {{added, added}, {}, std::nullopt}, std::nullopt},
        {"the folder failed",
         {{}, {}, "Permission denied"},
         platform::Alert{"The Pomodeck Revela Items folder could not be created.",
                         "/home/u/Library/Pomodeck Revela Items\n\nPermission denied",
                         {"OK"}}},
        {"one alone failed",
         {{}, {{"Notes.txt", "No such file"}}, std::nullopt},
         platform::Alert{"\u201CNotes.txt\u201D could not be added to Pomodeck Revela Items.",
                         "\u201CNotes.txt\u201D (No such file)",
                         {"OK"}}},
        {"one of three failed",
         {{added, added}, {{"b", "gone"}}, std::nullopt},
         platform::Alert{"1 of 3 items could not be added to Pomodeck Revela Items.",
                         "\u201Cb\u201D (gone)",
                         {"OK"}}},
        {"two of five failed",
         {{added, added, added}, {{"b", "gone"}, {"c", "taken"}}, std::nullopt},
         platform::Alert{"2 of 5 items could not be added to Pomodeck Revela Items.",
                         "\u201Cb\u201D (gone)\n\u201Cc\u201D (taken)",
                         {"OK"}}},
        {"two failed alone",
         {{}, {{"b", "gone"}, {"c", "taken"}}, std::nullopt},
         platform::Alert{"2 of 2 items could not be added to Pomodeck Revela Items.",
                         "\u201Cb\u201D (gone)\n\u201Cc\u201D (taken)",
                         {"OK"}}},
        {"more failed than are listed",
         {{added}, fourteen, std::nullopt},
         platform::Alert{"14 of 15 items could not be added to Pomodeck Revela Items.",
                         listed + "\u2026 and 2 more",
                         {"OK"}}},
        {"a long name and a long reason are cut at a character",
         {{}, {{longName, std::string(400, 'r')}}, std::nullopt},
         platform::Alert{"\u201C" + cutName +
                             "\u2026\u201D could not be added to Pomodeck Revela Items.",
                         "\u201C" + cutName + "\u2026\u201D (" + std::string(160, 'r') + "\u2026)",
                         {"OK"}}},
    };
    auto& application = sim().get<platform::sim::SimApplication>();
    for (const auto& c : cases) {
        alerts().shown.clear();
        application.activateCalls = 0;
        // Stays -1 when the application is never activated. 0 means that activation came before
        // the alert, 1 that it came after.
        int activationsAtAlert = -1;
        application.onActivate = [&] {
            activationsAtAlert = static_cast<int>(alerts().shown.size());
        };
        AddToItemsService::shared().showAddResult(c.result, folder);
        // When everything was added, the application must not come to the front either.
        if (!c.alert) {
            EXPECT_TRUE(alerts().shown.empty()) << c.name;
            EXPECT_EQ(application.activateCalls, 0) << c.name;
            continue;
        }
        ASSERT_EQ(alerts().shown.size(), 1u) << c.name;
        EXPECT_EQ(alerts().shown[0].messageText, c.alert->messageText) << c.name;
        EXPECT_EQ(alerts().shown[0].informativeText, c.alert->informativeText) << c.name;
        EXPECT_EQ(alerts().shown[0].buttons, c.alert->buttons) << c.name;
        EXPECT_EQ(activationsAtAlert, 0) << "activated before the alert: " << c.name;
    }
}

// The alert runs the main queue while it is up, as a modal loop does. Requests that come
// meanwhile are answered at once, and their failures wait for the next alert.
TEST_F(AddToItemsServiceTest, RequestsThatComeWhileTheAlertIsUpJoinTheNextAlert) {
    platform::services().setServicesProvider(AddToItemsService::shared().provider());
    // Nothing is written at these paths, so adding them fails.
    auto missing = [&](int n) {
        return Url::fileURLWithPath((files.path() / ("gone-" + std::to_string(n))).string());
    };
    // Counts the alerts that are open at the same time; deepest would reach 2 if one opened inside
    // another.
    int open = 0, deepest = 0;
    alerts().whileShown = [&](const platform::Alert&) {
        deepest = std::max(deepest, ++open);
        // The alert on display is already in shown, so the size is 1 during the first alert only.
        // Without this condition each alert would send 300 more failures and cause another.
        if (alerts().shown.size() == 1) {
            for (int n = 1; n <= 300; ++n)
                EXPECT_EQ(request(pasteboardOf({missing(n)})), std::nullopt) << n;
        }
        // Carries out the 300 additions while the first alert is still open, so their failures
        // must be held back until it closes.
        sim().runUntilIdle();
        --open;
    };
    EXPECT_EQ(request(pasteboardOf({missing(0)})), std::nullopt);
    sim().runUntilIdle();
    EXPECT_EQ(deepest, 1) << "no alert opened inside another";
    ASSERT_EQ(alerts().shown.size(), 2u);
    EXPECT_EQ(alerts().shown[0].messageText,
              "\u201Cgone-0\u201D could not be added to Pomodeck Revela Items.");
    EXPECT_EQ(alerts().shown[1].messageText,
              "300 of 300 items could not be added to Pomodeck Revela Items.");
    // Twelve of the 300 failures are listed, which leaves 288. Each listed line ends in a newline
    // and the closing line has none, hence twelve newlines.
    const auto& text = alerts().shown[1].informativeText;
    EXPECT_TRUE(text.starts_with("\u201Cgone-1\u201D (")) << text;
    EXPECT_TRUE(text.ends_with("\n\u2026 and 288 more")) << text;
    EXPECT_EQ(std::ranges::count(text, '\n'), 12);
}

TEST_F(AddToItemsServiceTest, AFolderThatCannotBeMadeHasItsOwnAlertAndTheRestWaitForTheNext) {
    auto folder = Url::fileURLWithPath("/home/u/Library/Pomodeck Revela Items", true);
    auto& service = AddToItemsService::shared();
    // Three results are gathered before the queues run. The folder's failure is shown first
    // although the item's came earlier, and of the two folder failures only the first gets an
    // alert, so two alerts appear, not three.
    service.gatherAddResult({{}, {{"a", "gone"}}, std::nullopt}, folder);
    service.gatherAddResult({{}, {}, "Permission denied"}, folder);
    service.gatherAddResult({{}, {}, "Read-only file system"}, folder);
    EXPECT_TRUE(alerts().shown.empty()) << "on a later turn";
    sim().runUntilIdle();
    ASSERT_EQ(alerts().shown.size(), 2u);
    EXPECT_EQ(alerts().shown[0].messageText,
              "The Pomodeck Revela Items folder could not be created.");
    EXPECT_TRUE(alerts().shown[0].informativeText.ends_with("\n\nPermission denied"));
    EXPECT_EQ(alerts().shown[1].messageText,
              "\u201Ca\u201D could not be added to Pomodeck Revela Items.");
}

TEST_F(AddToItemsServiceTest, ThreeFilesOfWhichOneFailsEndToEnd) {
    platform::services().setServicesProvider(AddToItemsService::shared().provider());
    auto gone = Url::fileURLWithPath((files.path() / "Gone.txt").string());
    // The reply says only that files were sent, so it is a success even though one of them will
    // fail.
    EXPECT_EQ(request(pasteboardOf({file("a"), gone, file("b")})), std::nullopt);
    sim().runUntilIdle();
    ASSERT_EQ(alerts().shown.size(), 1u);
    EXPECT_EQ(alerts().shown[0].messageText,
              "1 of 3 items could not be added to Pomodeck Revela Items.");
    EXPECT_TRUE(alerts().shown[0].informativeText.starts_with("\u201CGone.txt\u201D ("));
}

} // namespace
