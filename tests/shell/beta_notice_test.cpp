/*
 * Tests when the beta notice appears and what its window holds, with simulated windows, rich text
 * and application. A launch adds one to LaunchCount in the user defaults, and on chosen counts the
 * window is shown on a later turn of the main queue, so tests run the queue before looking for it.
 * Showing the notice finds the HTML resource, reads and styles its text, measures it and sizes the
 * window from the result. New notice objects stand in for new processes, with the stored count as
 * the link between them.
 */
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

#include "platform/defaults/user_defaults.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_rich_text.h"
#include "platform/sim/sim_windows.h"
#include "shell/beta_notice.h"
#include "support/info_keys.h"
#include "support/sim_test.h"

using platform::RichText;
using platform::TextColor;
using shell::BetaNotice;

namespace {

class BetaNoticeTest : public SimTest {
protected:
    // The file must exist for the resource lookup, while the text itself comes from the simulated
    // document registered under the same path. Ranges are start and length: 9 characters, then the
    // 5 of "notes", then 12, which makes 26. The first run has a colour of its own and the others
    // have none, so the styling must both replace and add colours.
    BetaNoticeTest() {
        noticeFile = info.folder() / "BetaNotice.html";
        std::ofstream(noticeFile) << "<p>notice</p>";
        // "Read the notes at example." with a link over "notes".
        rich().documents[noticeFile] =
            RichText("Read the notes at example.",
                     {{{0, 9}, {TextColor::srgb(platform::Color::srgb(0.2, 0.2, 0.2))}},
                      {{9, 5}, {std::nullopt, "https://example.org/notes"}},
                      {{14, 12}, {}}});
    }
    platform::sim::SimRichTextSystem& rich() {
        return sim().get<platform::sim::SimRichTextSystem>();
    }
    platform::sim::SimTitledWindows& windows() {
        return sim().get<platform::sim::SimTitledWindows>();
    }
    platform::sim::SimApplication& application() {
        return sim().get<platform::sim::SimApplication>();
    }
    platform::UserDefaults& defaults() { return platform::standardUserDefaults(); }

    // One launch of a new process: a new notice object, its launch noted, the main queue run.
    void launch(const shell::Environment& environment = {}, bool readOnly = false) {
        auto notice = std::make_shared<BetaNotice>(defaults());
        notice->noteLaunch(environment, readOnly);
        // Showing is queued by noteLaunch(), so without this step lastNotice would never have a
        // window.
        sim().runUntilIdle();
        lastNotice = notice;
    }

    // A member, so its folder is ready when the constructor's body asks for it.
    InfoKeys info{{}};
    std::filesystem::path noticeFile;
    std::shared_ptr<BetaNotice> lastNotice;
};

TEST_F(BetaNoticeTest, ShowsOnTheSecondNinthAndThirteenthCountedLaunch) {
    std::vector<std::int64_t> shownAt;
    // Going on to 15 shows that nothing appears after the thirteenth launch.
    for (std::int64_t count = 1; count <= 15; ++count) {
        launch();
        EXPECT_EQ(defaults().integerForKey("LaunchCount"), count);
        if (lastNotice->window)
            shownAt.push_back(count);
    }
    EXPECT_EQ(shownAt, (std::vector<std::int64_t>{2, 9, 13}));
    EXPECT_EQ(shell::betaNoticeLaunches(), (std::set<std::int64_t>{2, 9, 13}));
}

TEST_F(BetaNoticeTest, SkippedLaunchesNeitherCountNorShow) {
    launch();
    // A launch is skipped either because the environment names a test bundle or because the
    // read-only flag is set. Both leave the count at 1, so the next normal launch is the second
    // and shows the window.
    launch({{"XCTestBundlePath", "/x"}});
    launch({}, true);
    EXPECT_EQ(defaults().integerForKey("LaunchCount"), 1);
    EXPECT_FALSE(lastNotice->window);
    EXPECT_FALSE(lastNotice->hasNotedLaunch) << "a skipped launch is not marked as noted";
    launch();
    EXPECT_EQ(defaults().integerForKey("LaunchCount"), 2) << "continues from the stored value";
    EXPECT_TRUE(lastNotice->window);
}

TEST_F(BetaNoticeTest, CountsOncePerProcessAndShowsOnALaterTurn) {
    (void)defaults().setInteger(1, "LaunchCount");
    // The stored 1 makes this the second launch, one that shows. Calling noteLaunch() twice must
    // still move the count only from 1 to 2.
    auto notice = std::make_shared<BetaNotice>(defaults());
    notice->noteLaunch({}, false);
    notice->noteLaunch({}, false);
    EXPECT_EQ(defaults().integerForKey("LaunchCount"), 2);
    EXPECT_FALSE(notice->window) << "not during start-up";
    sim().runUntilIdle();
    EXPECT_TRUE(notice->window);
}

TEST_F(BetaNoticeTest, AGoneNoticeShowsNothing) {
    (void)defaults().setInteger(1, "LaunchCount");
    auto notice = std::make_shared<BetaNotice>(defaults());
    notice->noteLaunch({}, false);
    // The notice goes away while its showing is still queued. The queued work must neither keep it
    // alive nor use it after it is gone.
    notice.reset();
    sim().runUntilIdle();
    EXPECT_TRUE(windows().windows().empty());
}

// The largest count stays where it is, because adding one would overflow a signed integer. Other
// stored types are read as integers before the addition: the string "8" gives 9, true counts as 1
// and gives 2, and a negative count simply moves up, from −5 to −4.
TEST_F(BetaNoticeTest, TheCountSaturatesAndIllTypedCountsReadAsIntegers) {
    struct Case {
        platform::PlistValue stored;
        std::int64_t next;
    };
    const std::vector<Case> cases{
        {platform::PlistValue::integer(std::numeric_limits<std::int64_t>::max()),
         std::numeric_limits<std::int64_t>::max()},
        {platform::PlistValue::integer(-5), -4},
        {platform::PlistValue::string("8"), 9},
        {platform::PlistValue::boolean(true), 2},
    };
    for (const auto& c : cases) {
        (void)defaults().setObject(c.stored, "LaunchCount");
        launch();
        EXPECT_EQ(defaults().integerForKey("LaunchCount"), c.next);
    }
    (void)defaults().removeObjectForKey("LaunchCount");
    launch();
    EXPECT_EQ(defaults().integerForKey("LaunchCount"), 1) << "absent reads as 0";
}

TEST_F(BetaNoticeTest, TheWindow) {
    // A fractional height shows the rounding: 100.2 goes up to 101, and 40 for the insets makes
    // 141. The text is measured at 440, the window's width of 480 less 20 on either side.
    rich().textHeight = 100.2;
    auto notice = std::make_shared<BetaNotice>(defaults());
    notice->showBetaNotice();
    ASSERT_TRUE(notice->window);
    auto& window = *notice->window;
    EXPECT_EQ(window.title(), "Pomodeck Revela Beta");
    EXPECT_EQ(window.frame().width, 480);
    EXPECT_EQ(window.frame().height, 141) << "the measured height rounded up, and 40";
    EXPECT_EQ(window.styleMask(), 11u);
    EXPECT_EQ(window.contentMinSize(), (platform::Size{320, 160}));
    EXPECT_FALSE(window.isReleasedWhenClosed());
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(rich().measuredWidths, std::vector<double>{440});
    EXPECT_EQ(application().activateCalls, 1);
    auto* view = dynamic_cast<platform::ScrollingTextView*>(window.contentView().get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->textContainerInset, (platform::Size{20, 20}));
    EXPECT_FALSE(view->footer);
}

TEST_F(BetaNoticeTest, ATallTextScrollsInAt560) {
    // One more than fits: 521 + 40 = 561, which is cut to the limit of 560.
    rich().textHeight = 521;
    auto notice = std::make_shared<BetaNotice>(defaults());
    notice->showBetaNotice();
    ASSERT_TRUE(notice->window);
    EXPECT_EQ(notice->window->frame().height, 560);
}

TEST_F(BetaNoticeTest, LinksAreLinkColouredAndUnderlinedTheRestLabelColoured) {
    auto notice = std::make_shared<BetaNotice>(defaults());
    auto text = notice->loadBetaNoticeText();
    ASSERT_TRUE(text);
    // The grey of the first run gives way to the label colour, and the link keeps its address
    // while gaining a colour and an underline.
    std::vector<RichText::Run> expected{
        {{0, 9}, {TextColor::labelColor()}},
        {{9, 5}, {TextColor::linkColor(), "https://example.org/notes", true}},
        {{14, 12}, {TextColor::labelColor()}},
    };
    EXPECT_EQ(text->runs(), expected);
}

TEST_F(BetaNoticeTest, ClosingHidesAndTheSameWindowComesBack) {
    auto notice = std::make_shared<BetaNotice>(defaults());
    notice->showBetaNotice();
    auto first = notice->window;
    // Closing only hides the window, and the notice goes on holding it. Showing it again therefore
    // needs neither a second window nor another read of the text.
    windows().userCloses(*first);
    EXPECT_FALSE(first->isVisible());
    notice->showBetaNotice();
    EXPECT_EQ(notice->window, first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(windows().windowsCreated(), 1);
    EXPECT_EQ(rich().reads.size(), 1u) << "the text is read once";
}

TEST_F(BetaNoticeTest, WithoutTheResourceNothingShowsButTheLaunchCounts) {
    std::filesystem::remove(noticeFile);
    (void)defaults().setInteger(1, "LaunchCount");
    // This is the second launch, so it does try to show the notice and looks for the resource. The
    // count is stored even though nothing can be shown.
    launch();
    EXPECT_EQ(defaults().integerForKey("LaunchCount"), 2);
    EXPECT_FALSE(lastNotice->window);
    EXPECT_TRUE(windows().windows().empty());
    // The lookup is kept: a resource that appears later is not found in this process.
    std::ofstream(noticeFile) << "<p>now</p>";
    lastNotice->showBetaNotice();
    EXPECT_FALSE(lastNotice->window);
}

TEST_F(BetaNoticeTest, AnUnreadableTextShowsNothing) {
    rich().documents.clear();
    std::filesystem::remove(noticeFile);
    // A directory takes the file's place, so the path exists but there is no text to read from it.
    // Showing must then end without a window.
    std::filesystem::create_directory(noticeFile);
    auto notice = std::make_shared<BetaNotice>(defaults());
    notice->showBetaNotice();
    EXPECT_FALSE(notice->window);
}

} // namespace
