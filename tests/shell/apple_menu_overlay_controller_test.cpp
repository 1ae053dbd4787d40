/*
 * Drives AppleMenuOverlayController against a simulated desktop and checks the panels it keeps
 * over the menu bars. A test adds bars, makes a controller and then changes something: a bar's
 * bounds, the screens, the pointer, a preference or just the time. The controller takes the new
 * rectangles from AppleMenuGeometry and adjusts its panels, and the test reads them back through
 * its windows list or the simulated window system. Posted notifications and preference changes
 * take effect once the simulation runs, so the tests call runUntilIdle() or advance() before they
 * look.
 */
#include "model/preferences.h"
#include "platform/desktop/workspace.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_window_system.h"
#include "shell/apple_menu_geometry.h"
#include "shell/apple_menu_overlay_controller.h"
#include "support/sim_test.h"

using namespace std::chrono_literals;
using platform::Point;
using platform::Rect;
using shell::AppleMenuOverlayController;

namespace {

// The controllers are locals of the tests, so they are gone before the fixture's list of shown
// points, which their callback writes to.
class AppleMenuOverlayControllerTest : public SimTest {
protected:
    platform::sim::SimWindowServer& server() { return sim().get<platform::sim::SimWindowServer>(); }
    platform::sim::SimWindowSystem& windows() {
        return sim().get<platform::sim::SimWindowSystem>();
    }
    platform::sim::SimPointer& pointer() { return sim().get<platform::sim::SimPointer>(); }
    model::Preferences& preferences() { return model::Preferences::shared(); }

    std::shared_ptr<AppleMenuOverlayController> make() {
        return AppleMenuOverlayController::make([this](Point p) { shown.push_back(p); },
                                                [] { return std::nullopt; });
    }
    // Keeps the order of the controller's own list, so comparisons with it also check the order of
    // the panels.
    std::vector<Rect> frames(const AppleMenuOverlayController& controller) {
        std::vector<Rect> result;
        for (auto& w : controller.windows)
            result.push_back(w->frame());
        return result;
    }
    // The menu bars change: the controller hears of it as of a screen change.
    void screensChanged() {
        platform::notificationCenter().post(platform::screenParametersChangedNotification);
        sim().runUntilIdle();
    }

    std::vector<Point> shown;
};

TEST_F(AppleMenuOverlayControllerTest, PlacesAPanelOverEveryBarAndAClickShowsTheMenu) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    ASSERT_EQ(frames(*controller), (std::vector<Rect>{{0, 958, 44, 25}}));
    EXPECT_TRUE(controller->windows[0]->isVisible());
    EXPECT_TRUE(windows().click({20, 970}));
    // The click at (20, 970) lies in the box, which spans 0 to 44 and 958 to 983. The menu point
    // is the box's left edge, 6 points below its bottom: 958 - 6 = 952.
    EXPECT_EQ(shown, (std::vector<Point>{{0, 952}}));
}

TEST_F(AppleMenuOverlayControllerTest, AnUnchangedRebuildTouchesNoPanel) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    // Drops the calls that creating the first panel made, so that the count below belongs to the
    // rebuild alone.
    windows().resetCounts();
    EXPECT_FALSE(controller->rebuildOverlays());
    EXPECT_EQ(windows().callCount(), 0);
}

TEST_F(AppleMenuOverlayControllerTest, TheIdleHeartbeatMakesNoWindowCalls) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    // Lets the start settle before the counters are read, so that only the slow heartbeat is
    // measured.
    sim().advance(1s);
    windows().resetCounts();
    int queries = server().windowQueries;
    sim().advance(10s);
    EXPECT_EQ(windows().callCount(), 0);
    EXPECT_FALSE(controller->heartbeatIsActive);
    // Ten ticks a second, each asking about the one cached bar.
    EXPECT_EQ(server().windowQueries - queries, 100);
}

TEST_F(AppleMenuOverlayControllerTest, ABarWithTheSameLeftEdgeKeepsItsPanel) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    auto panel = controller->windows[0];
    // Only the height changes. The left edge identifies a panel, so the existing one is resized:
    // 982 - 37 = 945 and 37 + 1 = 38.
    server().window(10)->bounds = {0, 0, 1512, 37};
    screensChanged();
    ASSERT_EQ(controller->windows.size(), 1u);
    EXPECT_EQ(controller->windows[0], panel);
    EXPECT_EQ(panel->frame(), (Rect{0, 945, 44, 38}));
    EXPECT_EQ(windows().panelsCreated(), 1);
}

TEST_F(AppleMenuOverlayControllerTest, ABarElsewhereGetsANewPanelAndTheSpareGoes) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    // Held weakly, since a shared pointer here would keep the panel alive and the check that it
    // was dropped could not pass.
    std::weak_ptr<shell::AppleMenuOverlayWindow> old = controller->windows[0];
    // The left edge moves from 0 to 100, so no existing panel matches and a second one is created.
    server().window(10)->bounds = {100, 0, 1412, 24};
    screensChanged();
    ASSERT_EQ(frames(*controller), (std::vector<Rect>{{100, 958, 44, 25}}));
    EXPECT_EQ(windows().panelsCreated(), 2);
    EXPECT_TRUE(old.expired()) << "the spare panel is ordered out and dropped";
    EXPECT_EQ(windows().visiblePanels().size(), 1u);
}

TEST_F(AppleMenuOverlayControllerTest, OfTwoPanelsOnOneFrameTheFirstStays) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    auto first = controller->windows[0];
    auto second = shell::AppleMenuOverlayWindow::make(first->frame(), [](Point) {});
    second->orderFrontRegardless();
    // Puts a duplicate into the controller's list by hand. The rebuild has no new frame to set,
    // yet returns true because removing a panel is a change too.
    controller->windows.push_back(second);
    EXPECT_TRUE(controller->rebuildOverlays());
    EXPECT_EQ(controller->windows,
              (std::vector<std::shared_ptr<shell::AppleMenuOverlayWindow>>{first}));
    // The test still owns this panel, so it outlives its removal; the controller must have ordered
    // it out rather than relied on its destruction.
    EXPECT_FALSE(second->isVisible());
}

TEST_F(AppleMenuOverlayControllerTest, BarsComeAndGoWithTheirPanels) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    sim().get<platform::sim::SimScreens>().setFrames({{0, 0, 1512, 982}, {1512, 0, 1920, 982}});
    // Added before the simulation runs, so the rebuild that follows the screen change finds the
    // new screen and its bar together.
    server().addMenuBar(11, {1512, 0, 1920, 24});
    sim().runUntilIdle();
    EXPECT_EQ(frames(*controller), (std::vector<Rect>{{0, 958, 44, 25}, {1512, 958, 44, 25}}));
    server().removeWindow(11);
    sim().get<platform::sim::SimScreens>().setFrames({{0, 0, 1512, 982}});
    sim().runUntilIdle();
    EXPECT_EQ(frames(*controller), (std::vector<Rect>{{0, 958, 44, 25}}));
    // Counts the panels that exist, not just the listed ones: the panel of the removed bar must be
    // destroyed.
    EXPECT_EQ(windows().panels().size(), 1u);
}

TEST_F(AppleMenuOverlayControllerTest, ANotificationRescansAtOnceAndRunsFastFor400ms) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    EXPECT_FALSE(controller->heartbeatIsActive);
    int scans = server().fullListQueries;
    platform::workspaceNotificationCenter().post(platform::activeSpaceChangedNotification);
    sim().runUntilIdle();
    // The cached bar still answers, so an ordinary call would not scan. The extra scan shows that
    // the notification discards the cache first.
    EXPECT_EQ(server().fullListQueries, scans + 1);
    EXPECT_TRUE(controller->heartbeatIsActive);
    sim().advance(392ms);
    EXPECT_TRUE(controller->heartbeatIsActive);
    // The total is now 392 + 16 = 408 ms, just past the 400 ms fast phase, while the check before
    // it fell just inside.
    sim().advance(16ms);
    EXPECT_FALSE(controller->heartbeatIsActive);
}

TEST_F(AppleMenuOverlayControllerTest, ChangesKeepTheHeartbeatFast) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    platform::workspaceNotificationCenter().post(platform::applicationActivatedNotification);
    sim().runUntilIdle();
    // The bar keeps moving: every tick that changes a panel restarts the fast phase.
    for (int i = 1; i <= 10; ++i) {
        // Changed without a notification, so only a heartbeat tick can notice it. The loop lasts
        // 10 × 100 ms = 1 s; without restarts the fast phase would have ended after 400 ms.
        server().window(10)->bounds.height = 24 + i;
        sim().advance(100ms);
        EXPECT_TRUE(controller->heartbeatIsActive) << i;
    }
    // Nothing changes any more, so 500 ms is enough for the last 400 ms phase to run out.
    sim().advance(500ms);
    EXPECT_FALSE(controller->heartbeatIsActive);
}

TEST_F(AppleMenuOverlayControllerTest, TheTopFortyPointsOfAScreenAreNearTheBar) {
    // No bar is added: the band is measured from the screen frames alone, not from the menu-bar
    // windows.
    auto controller = make();
    struct Case {
        Point location;
        bool near;
    };
    // The screen is 1512 × 982, so the band runs from 982 - 40 = 942 up to 982. Both of its limits
    // and both side edges count as inside; one point further does not.
    for (auto& c : {Case{{0, 942}, true}, Case{{1512, 942}, true}, Case{{700, 982}, true},
                    Case{{700, 941}, false}, Case{{1513, 960}, false}, Case{{-1, 960}, false},
                    // Above the top of a screen belongs to no band.
                    Case{{700, 983}, false}}) {
        pointer().moveTo(c.location);
        EXPECT_EQ(controller->isPointerNearMenuBar(), c.near)
            << c.location.x << "," << c.location.y;
    }
}

TEST_F(AppleMenuOverlayControllerTest, PointerMovesResyncInTheBandAndOnceOnLeaving) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    // Time is not advanced in this test, so every further query comes from a pointer move and not
    // from a heartbeat tick.
    int queries = server().windowQueries;
    pointer().moveTo({100, 500});
    EXPECT_EQ(server().windowQueries, queries) << "far from the bar: nothing";
    pointer().moveTo({100, 970});
    EXPECT_TRUE(controller->heartbeatIsActive);
    EXPECT_EQ(server().windowQueries, queries + 1);
    pointer().moveTo({100, 500});
    EXPECT_EQ(server().windowQueries, queries + 2) << "the first move out re-syncs";
    pointer().moveTo({100, 400});
    EXPECT_EQ(server().windowQueries, queries + 2);
    // This flag is what limits the extra sync to the first move out; once it is false, moves far
    // from the bar cost nothing.
    EXPECT_FALSE(controller->pointerWasNearMenuBar);
}

TEST_F(AppleMenuOverlayControllerTest, PanelsFollowThePreferences) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    auto panel = controller->windows[0];
    // A panel is needed while either preference is on. With only the logo left it stays in place
    // but lets the mouse through.
    preferences().setReplacesAppleMenu(false);
    sim().runUntilIdle();
    ASSERT_EQ(controller->windows.size(), 1u);
    EXPECT_EQ(controller->windows[0], panel) << "the logo is still drawn";
    EXPECT_TRUE(panel->ignoresMouseEvents());
    EXPECT_FALSE(panel->overlayView()->isInteractive);
    EXPECT_FALSE(windows().click({20, 970})) << "the click goes through";

    preferences().setDrawsRainbowAppleLogo(false);
    sim().runUntilIdle();
    EXPECT_TRUE(controller->windows.empty());
    EXPECT_FALSE(panel->isVisible());
    // The test's own pointer would otherwise keep the panel in the window system's list.
    panel.reset();
    EXPECT_TRUE(windows().panels().empty());

    preferences().setReplacesAppleMenu(true);
    sim().runUntilIdle();
    ASSERT_EQ(controller->windows.size(), 1u);
    EXPECT_FALSE(controller->windows[0]->ignoresMouseEvents());
    EXPECT_TRUE(windows().click({20, 970}));
    // Just one menu in the whole test: the earlier click, made while the panel ignored the mouse,
    // must not have reached the callback.
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(AppleMenuOverlayControllerTest, NothingRunsForAControllerThatIsGone) {
    server().addMenuBar(10, {0, 0, 1512, 24});
    auto controller = make();
    // Drops the last reference, which must take the panels along. The pointer move and the
    // preference change after it must then find no controller to act on.
    controller.reset();
    EXPECT_TRUE(windows().panels().empty());
    pointer().moveTo({100, 970});
    preferences().setReplacesAppleMenu(false);
    {
        // The geometry cache is reset even so.

        shell::AppleMenuGeometry::lastMenuBarRescan() = platform::steadyNow();
        platform::notificationCenter().post(platform::screenParametersChangedNotification);
        sim().advance(1s);
        EXPECT_FALSE(shell::AppleMenuGeometry::lastMenuBarRescan());
    }
    // Resetting the cache must not bring panels back.
    EXPECT_TRUE(windows().panels().empty());
}

} // namespace
