/*
 * Drives the real overlay controller on an X server: xdotool moves the pointer and clicks, xrandr
 * adds a monitor, and screenshots show what is drawn. start() sets both preferences, makes the
 * controller and lets events run; pop-up points then collect in shown. Since the server works
 * asynchronously, tests wait for a condition before they act or check. Pointer and screenshot
 * positions count y downward from the top, while the recorded points count it upward.
 */
#include <QMouseEvent>
#include <QWidget>

#include "model/preferences.h"
#include "platform/geometry.h"
#include "shell/apple_menu_overlay_controller.h"
#include "shell/rainbow_apple_logo.h"
#include "support/screenshot.h"
#include "support/user_desktop.h"
#include "support/x11_test.h"
#include "support/x_server.h"

using namespace std::chrono_literals;
using platform::Point;

namespace {

// The private server's screen is 1280 × 800 points. Its menu bar is tint2's panel on the user
// desktop, the 24-point bar at the top edge on a bare server; with the bar's height h, the logo
// box lies at (0, 800 − h, 44, h + 1).
int menuBarHeight() {
    return userDesktop() ? userDesktop()->panelHeight() : 24;
}

class AppleMenuOverlayX11Test : public ::testing::Test {
protected:
    // The preferences come first, so the controller starts with them and is not seen reacting to a
    // change. Its second callback always answers nullopt.
    void start(bool replaces, bool rainbow) {
        model::Preferences::shared().setReplacesAppleMenu(replaces);
        model::Preferences::shared().setDrawsRainbowAppleLogo(rainbow);
        controller = shell::AppleMenuOverlayController::make(
            [this](Point p) { shown.push_back(p); }, [] { return std::nullopt; });
        pumpEventsFor(300ms);
    }
    void TearDown() override {
        // Events are pumped after the controller is gone, which gives the removal of its panels
        // time to reach the server before the next test.
        controller.reset();
        pumpEventsFor(100ms);
    }
    // xdotool prints one window per line, so the line ends are the count, and no match gives 0.
    // The anchors in the pattern admit the exact title alone.
    static int visiblePanels() {
        auto out = captureX11Command("xdotool search --onlyvisible --name '^Pomodeck Revela$'");
        return static_cast<int>(std::count(out.begin(), out.end(), '\n'));
    }

    std::shared_ptr<shell::AppleMenuOverlayController> controller;
    std::vector<Point> shown;
};

// A plain window under the logo box that counts the clicks reaching it.
class ClickCatcher : public QWidget {
public:
    ClickCatcher() {
        // Bypassing the window manager keeps the widget unframed and exactly at the geometry set
        // next, which covers the logo box.
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::Tool);
        setGeometry(0, 0, 200, 100);
        show();
    }
    int clicks = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
};

TEST_F(AppleMenuOverlayX11Test, AClickOnTheLogoShowsTheMenuBelowTheBar) {
    start(true, false);
    ASSERT_EQ(controller->windows.size(), 1u);
    // The click is sent once, so it must wait until the panel takes input at that spot.
    ASSERT_TRUE(
        pumpEventsUntil([&] { return panelTakesClicksAt(*controller->windows.front(), 20, 10); }));
    ASSERT_EQ(runX11Command("xdotool mousemove 20 10 click 1"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return !shown.empty(); }));
    // With a 24-point bar this is 800 − 24 − 6 = 770, which is 6 points below the logo box.
    EXPECT_EQ(shown, (std::vector<Point>{{0, 800.0 - menuBarHeight() - 6}}));
}

// The pointer coming over a logo box that takes clicks asks for the menu to be made ready, once
// as it enters; one that lets clicks through asks nothing.
TEST_F(AppleMenuOverlayX11Test, ThePointerComingOverTheLogoMakesTheMenuReady) {
    for (bool replaces : {true, false}) {
        start(replaces, true);
        int prepared = 0;
        controller->prepareMenu = [&] { ++prepared; };
        // Parks the pointer far from the box, so that the next move is a real entry.
        ASSERT_EQ(runX11Command("xdotool mousemove 600 400"), 0);
        pumpEventsFor(100ms);
        ASSERT_EQ(runX11Command("xdotool mousemove 20 10"), 0);
        // The result is ignored on purpose: when clicks pass through, nothing is prepared and the
        // full second runs out.
        pumpEventsUntil([&] { return prepared > 0; }, 1s);
        // A move inside the box is no new entry, so the count must stay at 1.
        ASSERT_EQ(runX11Command("xdotool mousemove 25 12"), 0);
        pumpEventsFor(200ms);
        EXPECT_EQ(prepared, replaces ? 1 : 0) << replaces;
        EXPECT_TRUE(shown.empty());
        // Ends this round by hand, before prepared, which the callback refers to, goes out of
        // scope. The framework's own call later finds no controller, and resetting an empty
        // pointer does nothing.
        TearDown();
    }
}

TEST_F(AppleMenuOverlayX11Test, WithOnlyTheLogoClicksPassThrough) {
    ClickCatcher below;
    // Makes sure the widget is the click target before the panel exists; a click reaching it later
    // has then passed through the panel.
    ASSERT_TRUE(pumpEventsUntil(
        [&] { return clickTargetAt(20, 10) == static_cast<std::uint32_t>(below.winId()); }));
    start(false, true);
    ASSERT_EQ(controller->windows.size(), 1u);
    ASSERT_EQ(runX11Command("xdotool mousemove 20 10 click 1"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return below.clicks > 0; }));
    EXPECT_TRUE(shown.empty());
}

TEST_F(AppleMenuOverlayX11Test, WithBothOffThereIsNoPanel) {
    start(false, false);
    EXPECT_TRUE(controller->windows.empty());
    EXPECT_EQ(visiblePanels(), 0);
    // No second start(): the running controller has to notice the change and add its panel.
    model::Preferences::shared().setReplacesAppleMenu(true);
    ASSERT_TRUE(pumpEventsUntil([&] { return visiblePanels() >= 1; }));
}

TEST_F(AppleMenuOverlayX11Test, TheLogoShowsSixStripesAndWhatLiesBeneathAroundIt) {
    ASSERT_EQ(runX11Command("xsetroot -solid '#336699'"), 0);
    int height = menuBarHeight();
    // Taken after the root is painted and before the panel exists, as the reference for the pixels
    // around the logo.
    auto beneath = screenshot(0, 0, 44, height);
    start(true, true);
    ASSERT_EQ(controller->windows.size(), 1u);
    pumpEventsFor(300ms);
    auto pixels = screenshot(0, 0, 44, height);
    auto isColor = [](ScreenPixel p, platform::Color c) {
        return std::abs(p.r - c.red * 255) <= 10 && std::abs(p.g - c.green * 255) <= 10 &&
               std::abs(p.b - c.blue * 255) <= 10;
    };
    for (int stripe = 0; stripe < 6; ++stripe) {
        bool found = false;
        // One pixel within 10 steps of the stripe's colour in each channel is enough.
        for (auto& row : pixels)
            for (auto p : row)
                found = found || isColor(p, shell::rainbowStripeColors()[stripe]);
        EXPECT_TRUE(found) << "stripe " << stripe;
    }
    // Outside the symbol's shape: the root window or the desktop's panel, not a black box.
    for (auto [x, y] : {std::pair{2, 2}, {40, 20}, {10, 12}, {21, 1}}) {
        // Screenshots are indexed row first, so y comes before x.
        auto p = pixels[y][x], q = beneath[y][x];
        EXPECT_TRUE(p.r == q.r && p.g == q.g && p.b == q.b && q.r >= 0)
            << x << "," << y << ": " << p.r << "," << p.g << "," << p.b << " over " << q.r << ","
            << q.g << "," << q.b;
    }
}

TEST_F(AppleMenuOverlayX11Test, AnAddedMonitorGetsItsOwnPanel) {
    start(true, true);
    ASSERT_EQ(controller->windows.size(), 1u);
    // The new monitor is 640 × 400 pixels starting at x = 640; the numbers after the slashes are
    // millimetres.
    ASSERT_EQ(runX11Command("xrandr --setmonitor revela-second 640/169x400/127+640+0 none"), 0);
    EXPECT_TRUE(pumpEventsUntil([&] { return controller->windows.size() == 2; }));
    // The monitor belongs to the server and would outlast this test, so it is removed here; the
    // panel count must then fall back to one.
    runX11Command("xrandr --delmonitor revela-second");
    EXPECT_TRUE(pumpEventsUntil([&] { return controller->windows.size() == 1; }));
}

} // namespace
