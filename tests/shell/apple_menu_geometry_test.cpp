/*
 * Checks how AppleMenuGeometry turns the menu-bar windows of a simulated window server into the
 * rectangles of the Apple menu title. A test sets up bars, screens and Spaces, asks for the
 * rectangles, and often compares the server's query counters too, because avoiding full window
 * scans is part of what is tested. The window cache and the time of the last rescan are static, so
 * the expected counts hold only when a test starts with both empty. Tests of the rescan limit move
 * simulated time by exact steps.
 */
#include "platform/sim/sim_desktop.h"
#include "shell/apple_menu_geometry.h"
#include "support/sim_test.h"

using namespace std::chrono_literals;
using platform::Rect;
using shell::AppleMenuGeometry;

namespace {

// Bars are added in the window server's space, with y downward from the first screen's top, while
// screen frames and expected rectangles have y upward.
class AppleMenuGeometryTest : public SimTest {
protected:
    platform::sim::SimWindowServer& server() { return sim().get<platform::sim::SimWindowServer>(); }
    platform::sim::SimScreens& screens() { return sim().get<platform::sim::SimScreens>(); }
};

TEST_F(AppleMenuGeometryTest, ConvertsTheBarToTheTitleRectangleOnTheFirstScreen) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    // The first screen's top is at 982, so the bar's lower edge is 982 - 0 - 24 = 958. The box is
    // 44 points wide and one point taller than the bar: 24 + 1 = 25.
    EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects(), (std::vector<Rect>{{0, 958, 44, 25}}));
}

TEST_F(AppleMenuGeometryTest, SecondScreenBarsAreMeasuredFromTheFirstScreensTop) {
    screens().setFrames({{0, 0, 1512, 982}, {1512, 0, 1920, 1080}});
    server().addMenuBar(10, {0, 0, 1512, 24});
    // The second screen's top is 1080 - 982 = 98 points above the first's, hence y = -98. Flipping
    // uses the first screen's height: 982 + 98 - 37 = 1043, with a height of 37 + 1 = 38.
    server().addMenuBar(11, {1512, -98, 1920, 37});
    EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects(),
              (std::vector<Rect>{{0, 958, 44, 25}, {1512, 1043, 44, 38}}));
}

TEST_F(AppleMenuGeometryTest, NoScreensGiveNoRectangles) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    // Without a first screen there is no top to measure from, so the call must return before it
    // scans the window list.
    screens().setFrames({});
    EXPECT_TRUE(AppleMenuGeometry::appleMenuTitleRects().empty());
    EXPECT_EQ(server().fullListQueries, 0);
}

TEST_F(AppleMenuGeometryTest, FirstCallScansAtOnceThenAsksOnlyAboutCachedWindows) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    // An ordinary window at layer 0: the scan sees it but must not cache it, or the later call
    // would ask about two windows.
    server().windows.push_back({99, "Finder", 0, true, {0, 100, 500, 500}, std::nullopt});
    AppleMenuGeometry::appleMenuTitleRects();
    EXPECT_EQ(server().fullListQueries, 1);
    EXPECT_EQ(AppleMenuGeometry::menuBarWindowCache(),
              (std::vector<AppleMenuGeometry::MenuBarWindow>{{10, std::nullopt, true}}));
    // Taken after the first call, so that queries made during the scan itself do not count below.
    int queries = server().windowQueries;
    sim().advance(5s);
    EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects().size(), 1u);
    EXPECT_EQ(server().fullListQueries, 1);
    // One cached bar costs one query. Even after five seconds no full scan is due, because the
    // cached window still answers and age alone does not make the cache stale.
    EXPECT_EQ(server().windowQueries, queries + 1);
}

TEST_F(AppleMenuGeometryTest, StaleCallsRescanAtMostOncePerSecond) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    server().addMenuBar(11, {1512, 0, 1920, 24});
    screens().setFrames({{0, 0, 1512, 982}, {1512, 0, 1920, 982}});
    AppleMenuGeometry::appleMenuTitleRects();
    ASSERT_EQ(server().fullListQueries, 1);

    // Bar 11 stays in the server's list but its own query fails, so every later call finds the
    // cache stale.
    server().failingWindows.insert(11);
    sim().advance(2s);
    // The failing window makes the call stale; the first stale call rescans, the next within a
    // second keeps the cache, and the bar that still answers is used.
    EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects(), (std::vector<Rect>{{0, 958, 44, 25}}));
    EXPECT_EQ(server().fullListQueries, 2);
    sim().advance(500ms);
    EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects(), (std::vector<Rect>{{0, 958, 44, 25}}));
    EXPECT_EQ(server().fullListQueries, 2);
    // Now exactly 500 + 500 = 1000 ms have passed since the second scan, and the limit lets a full
    // second through: the third scan happens here.
    sim().advance(500ms);
    AppleMenuGeometry::appleMenuTitleRects();
    EXPECT_EQ(server().fullListQueries, 3);
}

TEST_F(AppleMenuGeometryTest, AResetCacheScansAtOnce) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    AppleMenuGeometry::appleMenuTitleRects();
    // No time passes between the two calls, so the cache still names window 10 and the new bar 12
    // stays unseen.
    server().removeWindow(10);
    server().addMenuBar(12, {0, 0, 1512, 30});
    AppleMenuGeometry::appleMenuTitleRects();
    EXPECT_EQ(server().fullListQueries, 1) << "the gone window is within the rescan limit";
    AppleMenuGeometry::menuBarWindowCache().clear();
    // Both must go: the cleared cache forces a lookup, and the cleared time lifts the
    // once-a-second limit. The new bar then gives 982 - 30 = 952 and 30 + 1 = 31.
    AppleMenuGeometry::lastMenuBarRescan().reset();
    EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects(), (std::vector<Rect>{{0, 952, 44, 31}}));
    EXPECT_EQ(server().fullListQueries, 2);
}

TEST_F(AppleMenuGeometryTest, AWindowGoneFromTheListIsStaleAndMissing) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    AppleMenuGeometry::appleMenuTitleRects();
    server().removeWindow(10);
    sim().advance(300ms);
    // Asked directly because appleMenuTitleRects() returns only rectangles and does not show the
    // stale flag. Passing nullopt means no filter by Space.
    auto bounds = AppleMenuGeometry::menuBarWindowBounds(std::nullopt);
    EXPECT_TRUE(bounds.stale);
    EXPECT_TRUE(bounds.rects.empty());
}

TEST_F(AppleMenuGeometryTest, HiddenMenuBarOnEveryShownSpaceGivesNothing) {
    server().addMenuBar(10, {0, 0, 1512, 24}, std::set<platform::SpaceID>{1});
    server().setActiveSpaces({1});
    // The only active Space hides its bar, so the answer is known to be empty before any window is
    // asked about; both counters must stay at zero.
    server().spacesWithoutMenuBar = {1};
    EXPECT_TRUE(AppleMenuGeometry::appleMenuTitleRects().empty());
    EXPECT_EQ(server().fullListQueries, 0);
    EXPECT_EQ(server().windowQueries, 0);
}

TEST_F(AppleMenuGeometryTest, OnlyBarsOfSpacesWithAVisibleMenuBarCount) {
    screens().setFrames({{0, 0, 1512, 982}, {1512, 0, 1920, 982}});
    server().addMenuBar(10, {0, 0, 1512, 24}, std::set<platform::SpaceID>{1});
    server().addMenuBar(11, {1512, 0, 1920, 24}, std::set<platform::SpaceID>{2});
    // A bar with no known Spaces cannot be matched to one, so its on-screen flag decides: 12
    // counts and 13 does not. Bar 11 drops out because its only Space, 2, hides the menu bar.
    server().addMenuBar(12, {3432, 0, 800, 24}, std::nullopt);
    server().addMenuBar(13, {4232, 0, 800, 24}, std::nullopt).onScreen = false;
    server().setActiveSpaces({1, 2});
    server().spacesWithoutMenuBar = {2};
    EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects(),
              (std::vector<Rect>{{0, 958, 44, 25}, {3432, 958, 44, 25}}));
}

TEST_F(AppleMenuGeometryTest, AnOffScreenAnswerGivesNoRectangleButCoversItsSpaces) {
    server().addMenuBar(10, {0, 0, 1512, 24}, std::set<platform::SpaceID>{1});
    server().setActiveSpaces({1});
    AppleMenuGeometry::appleMenuTitleRects();
    // The window still answers, and its Space is still covered by a cached bar. If this counted as
    // stale, a bar that is merely hidden would cause a rescan every second.
    server().window(10)->onScreen = false;
    auto bounds = AppleMenuGeometry::menuBarWindowBounds(std::set<platform::SpaceID>{1});
    EXPECT_FALSE(bounds.stale);
    EXPECT_TRUE(bounds.rects.empty());
}

TEST_F(AppleMenuGeometryTest, ASpaceThatNoCachedBarCoversIsStale) {
    server().addMenuBar(10, {0, 0, 1512, 24}, std::set<platform::SpaceID>{1});
    server().setActiveSpaces({1});
    AppleMenuGeometry::appleMenuTitleRects();
    // Bar 10 covers Space 1 but nothing covers 3, which marks the result stale. The rectangle that
    // was found is returned all the same.
    auto bounds = AppleMenuGeometry::menuBarWindowBounds(std::set<platform::SpaceID>{1, 3});
    EXPECT_TRUE(bounds.stale);
    EXPECT_EQ(bounds.rects.size(), 1u);
}

TEST_F(AppleMenuGeometryTest, WithoutTheSpaceFunctionsBarsCountWhenTheyWereOnScreen) {
    // One missing function is enough to turn the Space filter off altogether; the Spaces of a
    // window are then not even asked for.
    server().missingSymbols = {"CGSIsMenuBarVisibleOnSpace"};
    server().addMenuBar(10, {0, 0, 1512, 24}, std::set<platform::SpaceID>{1});
    server().addMenuBar(11, {1512, 0, 1920, 24}, std::set<platform::SpaceID>{2}).onScreen = false;
    // With the filter on, Space 2 would select bar 11. Without it the on-screen flag selects bar
    // 10 instead, so the result tells the two paths apart.
    server().setActiveSpaces({2});
    EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects(), (std::vector<Rect>{{0, 958, 44, 25}}));
    EXPECT_EQ(server().copySpacesCalls, 0);
    EXPECT_EQ(AppleMenuGeometry::menuBarWindowCache()[0].spaces, std::nullopt);
}

TEST_F(AppleMenuGeometryTest, AnIllFormedSpacesAnswerTurnsTheFilterOff) {
    server().addMenuBar(10, {0, 0, 1512, 24}, std::set<platform::SpaceID>{1});
    server().spacesWithoutMenuBar = {1};
    // The answers are none at all, a string in place of an array, and an array with one bad
    // element. The last also holds a valid 1, whose bar is hidden, so using just the good elements
    // would give no rectangle; the whole answer has to be dropped.
    for (auto answer :
         {std::optional<platform::PlistValue>(), std::optional(platform::PlistValue::string("1")),
          std::optional(platform::PlistValue::array(
              {platform::PlistValue::integer(1), platform::PlistValue::string("2")}))}) {
        server().activeSpacesAnswer = answer;
        EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects().size(), 1u);
    }
}

TEST_F(AppleMenuGeometryTest, MenuBarWindowFromInfoNeedsOwnerLevelAndNumber) {
    using platform::PlistValue;
    auto entry = [](PlistValue owner, PlistValue layer, std::optional<PlistValue> number,
                    std::optional<PlistValue> onScreen) {
        // Owner and layer are present in every case; the number and the on-screen flag can be left
        // out to test their absence.
        PlistValue::Dictionary d{{"kCGWindowOwnerName", owner}, {"kCGWindowLayer", layer}};
        if (number)
            d["kCGWindowNumber"] = *number;
        if (onScreen)
            d["kCGWindowIsOnscreen"] = *onScreen;
        return PlistValue::dictionary(d);
    };
    // This local hides the fixture's server() on purpose of the table's brevity; the cases are
    // built by hand and never touch the simulated window list.
    auto server = PlistValue::string("Window Server");
    auto level = PlistValue::integer(24);
    auto seven = PlistValue::integer(7);
    struct Case {
        PlistValue info;
        std::optional<AppleMenuGeometry::MenuBarWindow> expected;
    };
    // Types are strict: a real 24 is not the integer level, and the string "7" is not a number.
    // The on-screen flag is the lenient one: when it is missing or an integer 1, the window is
    // still accepted but counted as off screen.
    std::vector<Case> cases = {
        {entry(server, level, seven, PlistValue::boolean(true)), {{7, std::nullopt, true}}},
        {entry(server, level, seven, std::nullopt), {{7, std::nullopt, false}}},
        {entry(server, level, seven, PlistValue::integer(1)), {{7, std::nullopt, false}}},
        {entry(PlistValue::string("Dock"), level, seven, PlistValue::boolean(true)), std::nullopt},
        {entry(server, PlistValue::integer(25), seven, PlistValue::boolean(true)), std::nullopt},
        {entry(server, PlistValue::real(24), seven, PlistValue::boolean(true)), std::nullopt},
        {entry(server, level, std::nullopt, PlistValue::boolean(true)), std::nullopt},
        {entry(server, level, PlistValue::string("7"), PlistValue::boolean(true)), std::nullopt},
    };
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(AppleMenuGeometry::menuBarWindowFromInfo(cases[i].info), cases[i].expected)
            << "case " << i;
}

TEST_F(AppleMenuGeometryTest, AFailedFullScanGivesAnEmptyCache) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    // The bar exists, so an empty result can come only from the failed list, which must be handled
    // as a list without bars.
    server().failFullList = true;
    EXPECT_TRUE(AppleMenuGeometry::appleMenuTitleRects().empty());
    EXPECT_TRUE(AppleMenuGeometry::menuBarWindowCache().empty());
}

} // namespace
