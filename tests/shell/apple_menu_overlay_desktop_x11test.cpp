#include <QApplication>
#include <QMenu>
#include <algorithm>

#include "model/preferences.h"
#include "platform/linux/qt_screens.h"
#include "platform/linux/x11_window_system.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "shell/apple_menu_highlight_window.h"
#include "shell/apple_menu_overlay_controller.h"
#include "support/user_desktop.h"
#include "support/x11_test.h"
#include "support/x_server.h"

using namespace std::chrono_literals;
using platform::Point;
using platform::Rect;

namespace {

// The overlay on a desktop as users have it: tint2's panel along the top of the 1280 × 800
// screen is the menu bar. With its height h, the logo box lies at (0, 800 − h, 44, h + 1).
class AppleMenuOverlayDesktopX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        REVELA_NEEDS_USER_DESKTOP();
        desktop = userDesktop();
        model::Preferences::shared().setReplacesAppleMenu(true);
        model::Preferences::shared().setDrawsRainbowAppleLogo(true);
    }
    void TearDown() override {
        if (!desktop)
            return;
        controller.reset();
        if (menu)
            menu->close();
        menu.reset();
        desktop->setPanelHeight(30);
        pumpEventsFor(100ms);
    }

    void start(shell::AppleMenuOverlayController::ShowMenu showMenu) {
        controller = shell::AppleMenuOverlayController::make(std::move(showMenu),
                                                             [] { return std::nullopt; });
    }
    // A menu at the pop-up point, as the status item controller shows it; popped up without a
    // loop of its own so that the test goes on while it is open.
    void startWithMenu() {
        start([this](Point point) {
            shown.push_back(point);
            auto at = platform::linux_desktop::desktop::fromScreen({point.x, point.y, 0, 0});
            menu = std::make_unique<QMenu>();
            menu->addAction("Pomodeck Revela");
            menu->popup(QPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
        });
    }
    static Rect boxForPanel(int height) { return {0, 800.0 - height, 44, height + 1.0}; }
    bool onePanelAt(const Rect& frame) const {
        return controller->windows.size() == 1 && controller->windows.front()->frame() == frame &&
               controller->windows.front()->isVisible();
    }
    bool panelAboveTheDock() const {
        return !controller->windows.empty() &&
               panelStackedAbove(*controller->windows.front(), desktop->panelFrame());
    }

    UserDesktop* desktop = nullptr;
    std::shared_ptr<shell::AppleMenuOverlayController> controller;
    std::vector<Point> shown;
    std::unique_ptr<QMenu> menu;
};

TEST_F(AppleMenuOverlayDesktopX11Test, ThePanelFollowsTheDesktopsPanel) {
    ASSERT_EQ(desktop->panelGeometry(), (UserDesktop::Geometry{0, 0, 1280, 30}));
    start([](Point) {});
    EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
    for (int height : {40, 24, 30}) {
        SCOPED_TRACE(height);
        desktop->setPanelHeight(height);
        EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(height)); }));
        EXPECT_TRUE(pumpEventsUntil([&] { return panelAboveTheDock(); }));
    }
}

TEST_F(AppleMenuOverlayDesktopX11Test, AClickOnTheLogoOpensTheMenuBelowThePanel) {
    startWithMenu();
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
    ASSERT_EQ(runX11Command("xdotool mousemove 20 10 click 1"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return menu && menu->isVisible(); }));
    EXPECT_EQ(shown, (std::vector<Point>{{0, 764}}));
    // The menu has the pointer and the keyboard: the window manager let it take both.
    EXPECT_EQ(QApplication::activePopupWidget(), menu.get());
    EXPECT_EQ(menu->geometry().topLeft(), QPoint(0, 36));
    ASSERT_EQ(runX11Command("xdotool key Escape"), 0);
    EXPECT_TRUE(pumpEventsUntil([&] { return !menu->isVisible(); }));
}

TEST_F(AppleMenuOverlayDesktopX11Test, ADockRaisedOverThePanelIsStackedUnderItAgain) {
    startWithMenu();
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
    ASSERT_TRUE(pumpEventsUntil([&] { return panelAboveTheDock(); }));

    desktop->raisePanelFrame();
    // The server has raised it; the program has not yet read the event.
    ASSERT_EQ(desktop->x().stacking().back(), desktop->panelFrame());
    EXPECT_TRUE(pumpEventsUntil([&] { return panelAboveTheDock(); }));

    // Clicks reach the panel again, not the dock.
    ASSERT_EQ(runX11Command("xdotool mousemove 20 10 click 1"), 0);
    EXPECT_TRUE(pumpEventsUntil([&] { return menu && menu->isVisible(); }));
}

TEST_F(AppleMenuOverlayDesktopX11Test, TheLogoStaysOverItsHighlightWhenTheProgramComesForward) {
    std::optional<bool> logoOverHighlight;
    start([&](Point) {
        // What a chosen row's alert does while the menu's highlight still shows.
        platform::application().activate();
        pumpEventsFor(200ms);
        auto& overlay = *controller->windows.front();
        auto* system = dynamic_cast<platform::linux_desktop::X11WindowSystem*>(
            &platform::facility<platform::WindowSystem>());
        auto* highlight = overlay.highlight ? system->peerOf(*overlay.highlight) : nullptr;
        logoOverHighlight = highlight && panelStackedAbove(overlay, highlight->outputWindow());
    });
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(boxForPanel(30)); }));
    ASSERT_EQ(runX11Command("xdotool mousemove 20 10 click 1"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return logoOverHighlight.has_value(); }));
    EXPECT_TRUE(*logoOverHighlight);
}

} // namespace
