/*
 * Runs the overlay controller on a real X11 desktop with a tint2 panel and checks where the
 * overlay lies, how it is stacked and what the screen shows. Clicks come from xdotool, and their
 * effects arrive asynchronously, so the tests pump events until a condition holds. For the look, a
 * test takes a shot of the bare panel, blends the overlay's own drawing over it in memory and
 * compares the result with the screen, both with and without a compositor. Whatever a test changes
 * on the desktop is put back when it ends.
 */
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPalette>
#include <QTimer>
#include <algorithm>

#include "model/preferences.h"
#include "platform/linux/qt_menu_peer.h"
#include "platform/linux/qt_screens.h"
#include "platform/linux/x11_window_system.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"
#include "shell/apple_menu_highlight_window.h"
#include "shell/apple_menu_overlay_controller.h"
#include "shell/rainbow_apple_logo.h"
#include "support/screenshot.h"
#include "support/user_desktop.h"
#include "support/x11_test.h"
#include "support/x_server.h"

using namespace std::chrono_literals;
using platform::Point;
using platform::Rect;

namespace {

// The cast to a reference throws std::bad_cast if the current menu system is not the Qt one, so a
// wrong setup fails here and not at a later null pointer.
platform::linux_desktop::QtMenuSystem& menus() {
    return dynamic_cast<platform::linux_desktop::QtMenuSystem&>(
        platform::System::current().get<platform::MenuSystem>());
}

// The overlay on a desktop as users have it: tint2's panel along the top of the 1280 × 800
// screen is the menu bar. With its height h, the logo box lies at (0, 800 − h, 44, h + 1).
class AppleMenuOverlayDesktopX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        REVELA_NEEDS_USER_DESKTOP();
        desktop = userDesktop();
        // Both preferences are set before a controller exists; the tests of the plain logo turn
        // the second one off again before they start theirs.
        model::Preferences::shared().setReplacesAppleMenu(true);
        model::Preferences::shared().setDrawsRainbowAppleLogo(true);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp was skipped or failed. The desktop is then
        // still null and there is nothing to put back.
        if (!desktop)
            return;
        // The controller goes first, so that it no longer follows the panel while the height and
        // colour are put back below.
        controller.reset();
        if (menu)
            menu->close();
        menu.reset();
        desktop->stopCompositor();
        desktop->setPanelHeight(30);
        if (desktop->panelColor() != plainPanel)
            desktop->setPanelColor(plainPanel);
        // Lets the events caused by these changes arrive now instead of in the next test.
        pumpEventsFor(100ms);
    }

    void start(shell::AppleMenuOverlayController::ShowMenu showMenu) {
        // The new controller is made before the assignment lets go of the old one, so both would
        // exist for a moment. Tests that start a second time therefore reset the controller first.
        controller = shell::AppleMenuOverlayController::make(std::move(showMenu),
                                                             [] { return std::nullopt; });
    }
    // A menu at the pop-up point, as the status item controller shows it; popped up without a
    // loop of its own so that the test goes on while it is open.
    void startWithMenu() {
        start([this](Point point) {
            shown.push_back(point);
            // Platform points count y from the bottom of the screen, Qt from the top. A rectangle
            // without size has no extent to shift it in the flip: on the 800 pixel high screen, y
            // 764 becomes 36.
            auto at = platform::linux_desktop::desktop::fromScreen({point.x, point.y, 0, 0});
            menu = std::make_unique<QMenu>();
            menu->addAction("Pomodeck Revela");
            menu->popup(QPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
        });
    }
    // A height of 30 gives (0, 770, 44, 31). Its upper edge at 801 lies one point beyond the
    // screen's top.
    static Rect boxForPanel(int height) { return {0, 800.0 - height, 44, height + 1.0}; }
    // Asks for exactly one window, so an overlay left behind at an old place fails the check as
    // well.
    bool onePanelAt(const Rect& frame) const {
        return controller->windows.size() == 1 && controller->windows.front()->frame() == frame &&
               controller->windows.front()->isVisible();
    }
    // The check for an empty list comes first because this is polled, also at moments when the
    // controller may have no window.
    bool panelAboveTheDock() const {
        return !controller->windows.empty() &&
               panelStackedAbove(*controller->windows.front(), desktop->panelFrame());
    }

    // Gives tint2's panel that colour and waits until the screen shows it.
    void paintPanel(const std::string& color) {
        desktop->setPanelColor(color);
        auto wanted = pixelOf(color);
        // The pixel at (300, 2) lies far to the right of the 44 wide logo box, so it shows the
        // desktop's panel even while an overlay is up. A failed assertion ends this helper but not
        // the test that called it.
        ASSERT_TRUE(pumpEventsUntil([&] { return screenshot(300, 2, 1, 1)[0][0] == wanted; }, 20s))
            << color;
    }
    static ScreenPixel pixelOf(const std::string& color) {
        // Drops the # and reads the rest as one hexadecimal number: "#2050c0" becomes 32, 80, 192.
        auto value = std::stoi(color.substr(1), nullptr, 16);
        return {value >> 16, (value >> 8) & 0xFF, value & 0xFF};
    }
    // The logo box as the screen shows it: the panel's rows from the screen's top edge, 44 wide
    // or wider.
    Screenshot box(const std::string& name = {}, int width = 44) {
        return screenshot(0, 0, width, desktop->panelHeight(), name);
    }
    // The screen as the panels should show it over what lies beneath, each panel by its own
    // drawing, the lowest first: blended in by a compositor, or else shaped to the pixels it paints
    // at least half over and opaque there. The screen is 800 pixels high.
    static Screenshot expectedScreen(Screenshot screen, const std::vector<platform::Panel*>& panels,
                                     bool composited) {
        // The order matters, since each panel is blended over the result of those before it.
        for (auto* panel : panels) {
            auto frame = panel->frame();
            platform::Bitmap paint(static_cast<int>(frame.width), static_cast<int>(frame.height));
            platform::Canvas canvas(paint, 1);
            platform::drawPanel(*panel, canvas, composited);
            // Turns the frame's upper edge into a screen row counted from the top. For the logo
            // box that edge is 801, so top is −1 and the first row of the drawing falls off the
            // screen.
            int left = static_cast<int>(frame.x), top = static_cast<int>(800 - frame.maxY());
            for (int row = 0; row < paint.height; ++row)
                for (int column = 0; column < paint.width; ++column) {
                    int y = top + row, x = left + column;
                    // Skips what lies outside the shot, which covers only the panel's rows and a
                    // limited width; the negative row of the logo box ends here too.
                    if (y < 0 || y >= static_cast<int>(screen.size()) || x < 0 ||
                        x >= static_cast<int>(screen[y].size()))
                        continue;
                    auto* p = paint.pixel(column, row);
                    auto& q = screen[y][x];
                    int a = p[3];
                    // The paint is premultiplied. Under a compositor its colour is added as it
                    // stands and only the screen beneath is scaled, so alpha 128 keeps 127/255 of
                    // it. A shaped window is opaque, so the colour is divided by alpha again: 64
                    // at alpha 128 becomes 127. Below 128 the pixel is outside the shape and the
                    // screen stays as it was.
                    if (composited)
                        q = {p[0] + q.r * (255 - a) / 255, p[1] + q.g * (255 - a) / 255,
                             p[2] + q.b * (255 - a) / 255};
                    else if (a >= 128)
                        q = {p[0] * 255 / a, p[1] * 255 / a, p[2] * 255 / a};
                }
        }
        return screen;
    }
    // Keeps the first differing pixel as text beside the count, so that a failure says where to
    // look.
    struct Differences {
        int count = 0;
        std::string first;
    };
    // The pixels where the shot and the expected screen differ by more than 2 in some channel.
    static Differences differences(const Screenshot& shot, const Screenshot& expected) {
        Differences found;
        // Walks the rows and columns of the shot, so the expected screen must be at least as
        // large. The tests take both with the same width and panel height.
        for (std::size_t y = 0; y < shot.size(); ++y)
            for (std::size_t x = 0; x < shot[y].size(); ++x) {
                auto p = shot[y][x], q = expected[y][x];
                // A negative red in the shot is never accepted as a match. The tolerance of 2
                // leaves room for rounding that differs between a compositor and the integer
                // arithmetic above.
                if (p.r >= 0 && std::abs(p.r - q.r) <= 2 && std::abs(p.g - q.g) <= 2 &&
                    std::abs(p.b - q.b) <= 2)
                    continue;
                if (found.count++ == 0)
                    found.first = std::to_string(x) + "," + std::to_string(y) + ": " + describe(p) +
                                  ", not " + describe(q);
            }
        return found;
    }
    // How many pixels of the two differ.
    static int changedPixels(const Screenshot& a, const Screenshot& b) {
        int count = 0;
        for (std::size_t y = 0; y < a.size(); ++y)
            for (std::size_t x = 0; x < a[y].size(); ++x)
                count += !(a[y][x] == b[y][x]);
        return count;
    }
    static std::string describe(ScreenPixel p) {
        return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b);
    }
    // The colour's channels run from 0 to 1 and are scaled to the 0 to 255 of a screen pixel; the
    // tolerance is in those pixel steps.
    static bool near(ScreenPixel p, platform::Color c, int tolerance = 10) {
        return std::abs(p.r - c.red * 255) <= tolerance &&
               std::abs(p.g - c.green * 255) <= tolerance &&
               std::abs(p.b - c.blue * 255) <= tolerance;
    }
    void setCompositing(bool on) {
        if (on)
            desktop->startCompositor();
        else
            desktop->stopCompositor();
    }

    static inline const std::string plainPanel = "#202020";
    // Stays null until SetUp has got past its check for the desktop; TearDown relies on that.
    UserDesktop* desktop = nullptr;
    std::shared_ptr<shell::AppleMenuOverlayController> controller;
    // Every point at which startWithMenu's callback, or a test's own, was asked to show the menu.
    std::vector<Point> shown;
    std::unique_ptr<QMenu> menu;
};

TEST_F(AppleMenuOverlayDesktopX11Test, ThePanelFollowsTheDesktopsPanel) {
    // The boxes expected below assume a panel at the top left corner, as wide as the screen and 30
    // high.
    ASSERT_EQ(desktop->panelGeometry(), (UserDesktop::Geometry{0, 0, 1280, 30}));
    start([](Point) {});
    EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
    // Grows, shrinks and returns to the starting height, so every round is a real change that the
    // overlay has to follow.
    for (int height : {40, 24, 30}) {
        SCOPED_TRACE(height);
        desktop->setPanelHeight(height);
        EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(height)); }));
        // The stacking is checked apart from the frame, because the overlay can have the right
        // place while the dock still lies over it.
        EXPECT_TRUE(pumpEventsUntil([&] { return panelAboveTheDock(); }));
    }
}

TEST_F(AppleMenuOverlayDesktopX11Test, AClickOnTheLogoOpensTheMenuRightUnderThePanel) {
    auto overlayMenu = platform::Menu::make("Pomodeck Revela");
    overlayMenu->addItem(platform::MenuRow::make("About This Computer"));
    struct Opened {
        QPoint topLeft;
        bool hasThePointer;
    };
    std::vector<Opened> opened;
    // The program's own menu, through the menu peer, as the status item controller pops it up.
    start([&](Point point) {
        shown.push_back(point);
        // The popUp call below does not return while the menu is open, so the check is queued
        // beforehand and runs inside the menu's own event loop.
        QTimer::singleShot(0, [&] {
            auto open = [] {
                auto* session = menus().openSession();
                return session && session->topMenu()->isVisible() ? session->topMenu() : nullptr;
            };
            // If no menu shows up, opened stays empty and the wait in the test body reports it.
            if (!pumpEventsUntil([&] { return open() != nullptr; }))
                return;
            // Recorded before Escape is sent, since closing the menu takes away both its place and
            // its grab.
            opened.push_back(
                {open()->geometry().topLeft(), QApplication::activePopupWidget() == open()});
            // Closes the menu, which lets the blocked popUp call return.
            runX11Command("xdotool key Escape");
        });
        overlayMenu->popUp(point);
    });
    for (int height : {30, 40}) {
        SCOPED_TRACE(height);
        desktop->setPanelHeight(height);
        ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(height)); }));
        // Without clearing, the entries of the first height would satisfy the wait at once in the
        // second round.
        shown.clear();
        opened.clear();
        ASSERT_EQ(runX11Command("xdotool mousemove 20 10 click 1"), 0);
        ASSERT_TRUE(pumpEventsUntil([&] { return !opened.empty(); }));
        // The pop-up point lies 6 points under the bar; the menu hangs right from the bar.
        EXPECT_EQ(shown, (std::vector<Point>{{0, 800.0 - height - 6}}));
        // Qt counts rows from the top, so a bar of height 30 fills rows 0 to 29 and the menu
        // starts at 30.
        EXPECT_EQ(opened[0].topLeft, QPoint(0, desktop->panelGeometry().height));
        // The menu has the pointer and the keyboard: the window manager let it take both.
        EXPECT_TRUE(opened[0].hasThePointer);
        // The next round's click must reach the overlay and not a menu that is still open.
        EXPECT_TRUE(pumpEventsUntil([&] { return !menus().openSession(); }));
    }
}

TEST_F(AppleMenuOverlayDesktopX11Test, ADockRaisedOverThePanelIsStackedUnderItAgain) {
    startWithMenu();
    // Both waits establish the starting order; otherwise a dock that was on top all along would
    // make the raise below meaningless.
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
    ASSERT_TRUE(pumpEventsUntil([&] { return panelAboveTheDock(); }));

    desktop->raisePanelFrame();
    // The server has raised it; the program has not yet read the event.
    ASSERT_EQ(desktop->x().stacking().back(), desktop->panelFrame());
    EXPECT_TRUE(pumpEventsUntil([&] { return panelAboveTheDock(); }));

    // Clicks reach the panel again, not the dock.
    ASSERT_EQ(runX11Command("xdotool mousemove 20 10 click 1"), 0);
    // The menu pointer is null until the click has arrived and the callback has built the menu, so
    // it is tested first.
    EXPECT_TRUE(pumpEventsUntil([&] { return menu && menu->isVisible(); }));
}

TEST_F(AppleMenuOverlayDesktopX11Test, TheLogoStaysOverItsHighlightWhenTheProgramComesForward) {
    // Empty means that the callback has not finished; the wait below needs to tell that from a
    // finished check with the result false.
    std::optional<bool> logoOverHighlight;
    start([&](Point) {
        // What a chosen row's alert does while the menu's highlight still shows.
        platform::application().activate();
        // Gives the window manager time to restack the windows after the activation, while the
        // highlight still exists.
        pumpEventsFor(200ms);
        auto& overlay = *controller->windows.front();
        auto* system = dynamic_cast<platform::linux_desktop::X11WindowSystem*>(
            &platform::facility<platform::WindowSystem>());
        // A missing highlight leads to a null peer and so to the result false, not to a crash
        // inside the callback.
        auto* highlight = overlay.highlight ? system->peerOf(*overlay.highlight) : nullptr;
        logoOverHighlight = highlight && panelStackedAbove(overlay, highlight->outputWindow());
    });
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
    ASSERT_EQ(runX11Command("xdotool mousemove 20 10 click 1"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return logoOverHighlight.has_value(); }));
    EXPECT_TRUE(*logoOverHighlight);
}

TEST_F(AppleMenuOverlayDesktopX11Test, ThePanelShowsThroughTheBoxButTheLogo) {
    paintPanel("#2050c0");
    // Taken before the controller starts, so it holds the desktop's panel without any logo.
    auto beneath = box("panel-alone");
    std::vector<Point> pressed;
    auto startHere = [&] { start([&](Point point) { pressed.push_back(point); }); };
    startHere();
    // The compositor comes and goes while the panel shows, and the program starts under one.
    struct Phase {
        const char* name;
        bool composited;
        bool restart;
    };
    for (auto phase :
         {Phase{"none", false, false}, Phase{"compositor-came", true, false},
          Phase{"compositor-went", false, false}, Phase{"started-composited", true, true},
          Phase{"compositor-went-again", false, false}}) {
        SCOPED_TRACE(phase.name);
        setCompositing(phase.composited);
        if (phase.restart) {
            // The old overlay has to be off the screen before the new one starts, so that
            // onePanelAt and the shots see only the new one.
            controller.reset();
            pumpEventsFor(100ms);
            startHere();
        }
        ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
        auto& overlay = *controller->windows.front();
        auto expected = expectedScreen(beneath, {&overlay}, phase.composited);
        // An overlay that paints nothing would match the bare panel exactly; this makes sure there
        // is something to compare.
        ASSERT_GT(changedPixels(expected, beneath), 100) << "the logo";
        // The result is ignored on purpose: the wait only lets the screen catch up. The shot taken
        // afterwards decides, and it can name the first wrong pixel.
        pumpEventsUntil([&] { return differences(box(), expected).count == 0; }, 5s);
        auto shot = box(std::string("logo-") + phase.name);
        auto found = differences(shot, expected);
        EXPECT_EQ(found.count, 0) << "first " << found.first;

        // The whole box takes clicks, not only the logo.
        auto before = pressed.size();
        // The point lies near the lower right corner of the 44 by 30 box, away from the logo.
        ASSERT_EQ(runX11Command("xdotool mousemove 42 27 click 1"), 0);
        EXPECT_TRUE(pumpEventsUntil([&] { return pressed.size() == before + 1; }));
    }
}

TEST_F(AppleMenuOverlayDesktopX11Test, ThePressedHighlightShowsBehindTheLogo) {
    paintPanel("#2050c0");
    // The highlight reaches 4 pixels beyond the box.
    constexpr int width = 50;
    // Needs the wider cut, as the box ends at x 44 and the highlight at 48.
    auto beneath = box({}, width);
    auto panelColor = pixelOf("#2050c0");
    std::optional<Screenshot> duringPress;
    std::optional<Screenshot> expected;
    std::string name;
    // The program starts under a compositor, which then goes and comes back.
    bool composited = true;
    setCompositing(composited);
    start([&](Point) {
        // The callback reads composited and name by reference, so one controller serves all three
        // phases with the values of the current one.
        auto& overlay = *controller->windows.front();
        // Returning here leaves duringPress empty, and the wait for it in the loop then fails the
        // test.
        if (!overlay.highlight)
            return;
        // The highlight comes first in the list because it lies beneath the overlay with the logo.
        expected = expectedScreen(beneath, {overlay.highlight.get(), &overlay}, composited);
        pumpEventsUntil([&] { return differences(box({}, width), *expected).count == 0; }, 3s);
        // The shot is taken inside the callback, while the press still shows its highlight.
        duringPress = box(name, width);
    });
    for (bool phase : {true, false, true}) {
        composited = phase;
        SCOPED_TRACE(composited ? "composited" : "not composited");
        setCompositing(composited);
        ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
        // The overlay may already be in place before the compositor's coming or going has taken
        // effect, so the wait above is not enough by itself.
        pumpEventsFor(300ms);
        // Clears the shot of the previous phase, which would otherwise end the wait below at once.
        duringPress.reset();
        name = std::string("pressed-") + (composited ? "composited" : "plain");
        ASSERT_EQ(runX11Command("xdotool mousemove 42 27 click 1"), 0);
        ASSERT_TRUE(pumpEventsUntil([&] { return duringPress.has_value(); }));
        auto& shot = *duringPress;
        auto found = differences(shot, *expected);
        EXPECT_EQ(found.count, 0) << "first " << found.first;
        // The highlight's capsule spans x 6 to 48 and rows 5 to 24, its straight part x 16 to 38;
        // the logo lies over x 20 to 34.
        auto material = platform::selectionMaterialColor();
        // Without a compositor the highlight is opaque and shows the material's colour unmixed, so
        // this value is changed only in the composited case.
        auto shown = material;
        if (composited) {
            // Blends one channel: the material counts with its alpha and the panel, scaled from
            // 255 to 1, with the remainder.
            auto over = [&](double m, int p) {
                return m * material.alpha + p / 255.0 * (1 - material.alpha);
            };
            shown = platform::Color::srgb(over(material.red, panelColor.r),
                                          over(material.green, panelColor.g),
                                          over(material.blue, panelColor.b));
        }
        // These points lie on both sides of the logo's x 20 to 34 and reach into the round right
        // end of the capsule.
        for (auto [x, y] :
             {std::pair{16, 8}, {18, 14}, {19, 21}, {36, 8}, {38, 20}, {44, 14}, {46, 15}})
            EXPECT_TRUE(near(shot[y][x], shown, 3))
                << x << "," << y << ": " << describe(shot[y][x]) << ", not the highlight";
        // All four rows lie outside the capsule's rows 5 to 24, so the panel must show there
        // unchanged but for a rounding step.
        for (auto [x, y] : {std::pair{2, 2}, {3, 27}, {43, 1}, {30, 28}})
            EXPECT_TRUE(std::abs(shot[y][x].r - beneath[y][x].r) <= 1 &&
                        std::abs(shot[y][x].g - beneath[y][x].g) <= 1 &&
                        std::abs(shot[y][x].b - beneath[y][x].b) <= 1)
                << x << "," << y << " is outside the highlight: " << describe(shot[y][x]);
    }
}

TEST_F(AppleMenuOverlayDesktopX11Test, WithoutTheSixColorsTheLogoIsPlainInTheLighterOrDarkerText) {
    model::Preferences::shared().setDrawsRainbowAppleLogo(false);
    auto palette = QGuiApplication::palette();
    auto text = palette.color(QPalette::WindowText), window = palette.color(QPalette::Window);
    // The palette may be light or dark, so which of its two colours is the lighter one is worked
    // out here. On equal lightness the window colour counts as the lighter.
    auto lighter = text.lightnessF() > window.lightnessF() ? text : window;
    auto darker = lighter == text ? window : text;
    struct Case {
        const char* panel;
        QColor logo;
    };
    for (auto c : {Case{"#2050c0", lighter}, Case{"#e0e0e0", darker}, Case{"#202020", lighter}})
        for (bool composited : {false, true}) {
            SCOPED_TRACE(std::string(c.panel) + (composited ? " composited" : ""));
            // The old overlay must be gone before the bare panel is shot, or its logo would end up
            // in the picture beneath.
            controller.reset();
            setCompositing(composited);
            paintPanel(c.panel);
            auto beneath = box();
            start([](Point) {});
            ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
            auto& overlay = *controller->windows.front();
            auto expected = expectedScreen(beneath, {&overlay}, composited);
            // The logo's middle, which it covers wholly.
            auto middle = expected[14][27];
            // Compared exactly, because this is the overlay's own drawing in memory and has not
            // been through the screen. It checks the choice of colour; the comparison below checks
            // that the screen shows it.
            EXPECT_EQ(middle, (ScreenPixel{c.logo.red(), c.logo.green(), c.logo.blue()}))
                << describe(middle);
            ASSERT_GT(changedPixels(expected, beneath), 100) << "the logo";
            pumpEventsUntil([&] { return differences(box(), expected).count == 0; }, 5s);
            // The + 1 skips the # of the colour, so the shot's name holds only its digits.
            auto found = differences(
                box(std::string("plain-") + (c.panel + 1) + (composited ? "-composited" : "")),
                expected);
            EXPECT_EQ(found.count, 0) << "first " << found.first;
        }
}

TEST_F(AppleMenuOverlayDesktopX11Test, ThePlainLogoFollowsThePanelWhenItIsPaintedAgain) {
    model::Preferences::shared().setDrawsRainbowAppleLogo(false);
    auto palette = QGuiApplication::palette();
    auto text = palette.color(QPalette::WindowText), window = palette.color(QPalette::Window);
    auto lighter = text.lightnessF() > window.lightnessF() ? text : window;
    auto darker = lighter == text ? window : text;
    setCompositing(true);
    paintPanel("#2050c0");
    // Started once and kept: the logo has to change its colour without a new controller.
    start([](Point) {});
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
    // The logo's middle, which it covers wholly.
    auto middle = [&] { return box()[14][27]; };
    auto pixel = [](const QColor& c) { return ScreenPixel{c.red(), c.green(), c.blue()}; };
    EXPECT_TRUE(pumpEventsUntil([&] { return middle() == pixel(lighter); })) << describe(middle());
    // The user gives the desktop's panel other colours while the program runs.
    for (auto [panel, logo] : {std::pair{"#e0e0e0", darker}, {"#2050c0", lighter}}) {
        SCOPED_TRACE(panel);
        // Returns once the screen shows the panel's new colour, so the wait after it covers only
        // the logo's own change. The light panel comes first, which forces a change from the
        // lighter colour to the darker and then back.
        paintPanel(panel);
        EXPECT_TRUE(pumpEventsUntil([&] { return middle() == pixel(logo); })) << describe(middle());
    }
}

} // namespace
