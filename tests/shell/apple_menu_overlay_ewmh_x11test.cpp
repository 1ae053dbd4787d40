#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

#include "model/preferences.h"
#include "platform/desktop/window_server.h"
#include "platform/system.h"
#include "shell/apple_menu_geometry.h"
#include "shell/apple_menu_overlay_controller.h"
#include "support/screenshot.h"
#include "support/x11_test.h"
#include "support/x_client.h"
#include "support/x_server.h"
#include "system/menu_bar_visibility.h"

using namespace std::chrono_literals;
using platform::Point;
using platform::Rect;

namespace {

// A small desktop of our own on a bare server, which runs no window manager: it maps docks and
// client windows and sets the root window's EWMH properties, through its own connection.
class FakeDesktop : public XClient {
public:
    ~FakeDesktop() {
        for (auto* name : {"_NET_ACTIVE_WINDOW", "_NET_CURRENT_DESKTOP", "_NET_NUMBER_OF_DESKTOPS",
                           "_NET_CLIENT_LIST"})
            deleteProperty(root(), name);
        for (auto window : windows_)
            destroyWindow(window);
    }

    // An unmapped window with the given EWMH window type.
    xcb_window_t window(const char* type, int x, int y, int width, int height) {
        auto id = createWindow(x, y, width, height);
        setAtoms(id, "_NET_WM_WINDOW_TYPE", {type});
        windows_.push_back(id);
        return id;
    }
    xcb_window_t dock(int x, int y, int width, int height) {
        auto id = window("_NET_WM_WINDOW_TYPE_DOCK", x, y, width, height);
        map(id);
        return id;
    }

    // A mapped dock of that colour held in a frame, as a window manager holds one, and listed
    // as the only client.
    xcb_window_t framedDock(int x, int y, int width, int height, std::uint32_t color) {
        auto frame = createWindow(x, y, width, height);
        windows_.push_back(frame);
        auto id = createChild(frame, 0, 0, width, height, color);
        setAtoms(id, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
        map(id);
        map(frame);
        setCardinals(root(), "_NET_CLIENT_LIST", XCB_ATOM_WINDOW, {id});
        return id;
    }

private:
    std::vector<xcb_window_t> windows_;
};

struct MenuBarEntry {
    platform::WindowID number;
    Rect bounds;
};

// The window server's menu-bar entries: owner "Window Server" at the main-menu level, on screen.
std::vector<MenuBarEntry> listedMenuBars() {
    std::vector<MenuBarEntry> entries;
    auto list = platform::windowServer().copyWindowInfo(platform::window_list_option::all, 0);
    auto* array = list ? list->asArray() : nullptr;
    if (!array)
        return entries;
    for (auto& info : *array) {
        auto* owner = info.find(platform::window_info::ownerName);
        auto* layer = info.find(platform::window_info::layer);
        auto* number = info.find(platform::window_info::number);
        auto* onScreen = info.find(platform::window_info::isOnscreen);
        auto* bounds = info.find(platform::window_info::bounds);
        if (!owner || !owner->asString() || *owner->asString() != "Window Server" || !layer ||
            !layer->asInteger() ||
            *layer->asInteger() !=
                platform::windowLevelForKey(platform::window_level_key::mainMenu) ||
            !number || !number->asInteger() || !onScreen || !onScreen->asBoolean() ||
            !*onScreen->asBoolean() || !bounds)
            continue;
        if (auto rect = platform::rectFromDictionary(*bounds))
            entries.push_back({static_cast<platform::WindowID>(*number->asInteger()), *rect});
    }
    return entries;
}

// The private server's screen is 1280 × 800 points with a pixel ratio of 1. Without a dock its
// menu bar is the 24-point bar at the top, listed at (0, 0, 1280, 24) in the window server's
// space (y downward), and the logo box lies at (0, 776, 44, 25) in screen coordinates.
constexpr Rect syntheticBar{0, 0, 1280, 24};
constexpr Rect syntheticBox{0, 776, 44, 25};

class AppleMenuOverlayEwmhX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        REVELA_NEEDS_BARE_SERVER();
        model::Preferences::shared().setReplacesAppleMenu(true);
        model::Preferences::shared().setDrawsRainbowAppleLogo(false);
        desktop.emplace();
    }
    void TearDown() override {
        if (!desktop)
            return;
        controller.reset();
        desktop.reset();
        // Leave the server as the other tests expect it: no dock, no desktops, a fresh cache.
        pumpEventsUntil([] {
            auto bars = listedMenuBars();
            return bars.size() == 1 && bars.front().bounds == syntheticBar &&
                   bridges::MenuBarVisibility::isMenuBarVisibleOnSpace(1);
        });
        shell::AppleMenuGeometry::menuBarWindowCache().clear();
        shell::AppleMenuGeometry::lastMenuBarRescan().reset();
        pumpEventsFor(100ms);
    }

    void start() {
        controller = shell::AppleMenuOverlayController::make(
            [this](Point p) { shown.push_back(p); }, [] { return std::nullopt; });
    }
    // Whether the controller shows exactly one panel, with this frame.
    bool onePanelAt(const Rect& frame) const {
        return controller->windows.size() == 1 && controller->windows.front()->frame() == frame &&
               controller->windows.front()->isVisible();
    }
    bool listedAsMenuBar(xcb_window_t dock, const Rect& bounds) {
        auto bars = listedMenuBars();
        return bars.size() == 1 && bars.front().number == dock && bars.front().bounds == bounds;
    }
    bool panelAbove(xcb_window_t dock) const {
        return !controller->windows.empty() &&
               panelStackedAbove(*controller->windows.front(), dock);
    }

    std::optional<FakeDesktop> desktop;
    std::shared_ptr<shell::AppleMenuOverlayController> controller;
    std::vector<Point> shown;
};

TEST_F(AppleMenuOverlayEwmhX11Test, ATopDockIsTheMenuBarAndThePanelFollowsIt) {
    start();
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt(syntheticBox); }));

    auto dock = desktop->dock(0, 0, 1280, 30);
    EXPECT_TRUE(pumpEventsUntil([&] { return listedAsMenuBar(dock, {0, 0, 1280, 30}); }));
    EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt({0, 770, 44, 31}); }));

    struct Move {
        int x, y, width, height;
        Rect listed, box;
    };
    for (auto move : {Move{0, 0, 1280, 40, {0, 0, 1280, 40}, {0, 760, 44, 41}},
                      Move{100, 0, 1180, 30, {100, 0, 1180, 30}, {100, 770, 44, 31}},
                      Move{0, 0, 1280, 24, {0, 0, 1280, 24}, {0, 776, 44, 25}}}) {
        SCOPED_TRACE(std::to_string(move.x) + "," + std::to_string(move.height));
        desktop->moveResize(dock, move.x, move.y, move.width, move.height);
        EXPECT_TRUE(pumpEventsUntil([&] { return listedAsMenuBar(dock, move.listed); }));
        EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt(move.box); }));
    }

    desktop->moveResize(dock, 0, 0, 1280, 30);
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt({0, 770, 44, 31}); }));
    desktop->unmap(dock);
    EXPECT_TRUE(pumpEventsUntil([&] {
        auto bars = listedMenuBars();
        return bars.size() == 1 && bars.front().number != dock &&
               bars.front().bounds == syntheticBar;
    }));
    EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt(syntheticBox); }));

    desktop->map(dock);
    EXPECT_TRUE(pumpEventsUntil([&] { return listedAsMenuBar(dock, {0, 0, 1280, 30}); }));
    EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt({0, 770, 44, 31}); }));
}

TEST_F(AppleMenuOverlayEwmhX11Test, ADockThatIsNotAlongTheTopIsNoMenuBar) {
    start();
    desktop->dock(0, 770, 1280, 30);
    desktop->dock(0, 0, 64, 800);
    // Once a later top dock is listed, the peer has seen the two before it.
    auto top = desktop->dock(0, 0, 1280, 28);
    ASSERT_TRUE(pumpEventsUntil([&] { return listedAsMenuBar(top, {0, 0, 1280, 28}); }));
    desktop->unmap(top);
    EXPECT_TRUE(pumpEventsUntil([&] {
        auto bars = listedMenuBars();
        return bars.size() == 1 && bars.front().bounds == syntheticBar;
    }));
    EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt(syntheticBox); }));
}

TEST_F(AppleMenuOverlayEwmhX11Test, EachScreenHasItsOwnMenuBar) {
    start();
    // Two monitors side by side; only the right one has a dock along its top.
    ASSERT_EQ(runX11Command("xrandr --setmonitor revela-left 640/169x800/212+0+0 VNC-0"), 0);
    ASSERT_EQ(runX11Command("xrandr --setmonitor revela-right 640/169x800/212+640+0 none"), 0);
    auto dock = desktop->dock(640, 0, 640, 30);
    auto panelFrames = [&] {
        std::vector<Rect> frames;
        for (auto& window : controller->windows)
            frames.push_back(window->frame());
        std::sort(frames.begin(), frames.end(), [](auto& a, auto& b) { return a.x < b.x; });
        return frames;
    };
    std::vector<Rect> expected{{0, 776, 44, 25}, {640, 770, 44, 31}};
    EXPECT_TRUE(pumpEventsUntil([&] { return panelFrames() == expected; }));
    auto bars = listedMenuBars();
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_TRUE(bars[0].number != dock && bars[0].bounds == (Rect{0, 0, 640, 24}));
    EXPECT_TRUE(bars[1].number == dock && bars[1].bounds == (Rect{640, 0, 640, 30}));

    runX11Command("xrandr --delmonitor revela-right");
    runX11Command("xrandr --delmonitor revela-left");
    // One screen again: the dock lies along its top, so it is that screen's bar.
    EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt({640, 770, 44, 31}); }));
}

TEST_F(AppleMenuOverlayEwmhX11Test, APanelIsRestackedAboveARaisedDock) {
    start();
    auto dock = desktop->dock(0, 0, 1280, 30);
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt({0, 770, 44, 31}); }));
    ASSERT_TRUE(pumpEventsUntil([&] { return panelAbove(dock); }));

    desktop->raise(dock);
    // The server has raised it; the peer has not yet read the event.
    ASSERT_EQ(desktop->stacking().back(), dock);
    EXPECT_TRUE(pumpEventsUntil([&] { return panelAbove(dock); }));

    // A click on the bar's part of the box, below the 24-point line, reaches the panel.
    ASSERT_EQ(runX11Command("xdotool mousemove 20 27 click 1"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return !shown.empty(); }));
    EXPECT_EQ(shown, (std::vector<Point>{{0, 764}}));
}

TEST_F(AppleMenuOverlayEwmhX11Test, NoMenuBarOnADesktopWhoseActiveWindowIsFullScreen) {
    using bridges::MenuBarVisibility;
    start();
    auto dock = desktop->dock(0, 0, 1280, 30);
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt({0, 770, 44, 31}); }));

    desktop->setCardinals(desktop->root(), "_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL, {2});
    desktop->setCardinals(desktop->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {0});
    // A dock's Spaces follow its desktop; 0xFFFFFFFF is every desktop.
    for (auto [onDesktop, spaces] : {std::pair{0xFFFFFFFFu, shell::SpaceSet{1, 2}},
                                     {1u, {2}},
                                     {0u, {1}},
                                     {0xFFFFFFFFu, {1, 2}}}) {
        desktop->setCardinals(dock, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL, {onDesktop});
        EXPECT_TRUE(pumpEventsUntil([&] {
            return MenuBarVisibility::readSpacesForWindow(dock) == spaces;
        })) << onDesktop;
    }
    auto client = desktop->window("_NET_WM_WINDOW_TYPE_NORMAL", 0, 0, 1280, 800);
    desktop->setAtoms(client, "_NET_WM_STATE", {"_NET_WM_STATE_FULLSCREEN"});
    desktop->map(client);
    desktop->setCardinals(desktop->root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {client});

    // Spaces are desktop numbers plus one: the current desktop hides the bar, the other not.
    EXPECT_TRUE(pumpEventsUntil([] { return !MenuBarVisibility::isMenuBarVisibleOnSpace(1); }));
    EXPECT_TRUE(MenuBarVisibility::isMenuBarVisibleOnSpace(2));
    EXPECT_EQ(shell::AppleMenuGeometry::visibleMenuBarSpaces({1, 2}), (shell::SpaceSet{2}));
    EXPECT_TRUE(pumpEventsUntil([&] { return controller->windows.empty(); }));
    EXPECT_TRUE(shell::AppleMenuGeometry::appleMenuTitleRects().empty());

    desktop->setAtoms(client, "_NET_WM_STATE", {"_NET_WM_STATE_ABOVE"});
    EXPECT_TRUE(pumpEventsUntil([] { return MenuBarVisibility::isMenuBarVisibleOnSpace(1); }));
    EXPECT_TRUE(pumpEventsUntil([&] { return onePanelAt({0, 770, 44, 31}); }));
}

// A current desktop without a count of desktops tells nothing about Spaces: the menu-bar
// windows are not stale for want of Spaces, and the window list is not scanned once a second.
TEST_F(AppleMenuOverlayEwmhX11Test, ACurrentDesktopAloneCausesNoRescans) {
    using shell::AppleMenuGeometry;
    desktop->setCardinals(desktop->root(), "_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {0});
    pumpEventsFor(100ms);
    AppleMenuGeometry::menuBarWindowCache().clear();
    AppleMenuGeometry::lastMenuBarRescan().reset();
    EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects(), (std::vector<Rect>{syntheticBox}));
    auto scanned = AppleMenuGeometry::lastMenuBarRescan();
    ASSERT_TRUE(scanned);
    pumpEventsFor(1100ms);
    EXPECT_EQ(AppleMenuGeometry::appleMenuTitleRects(), (std::vector<Rect>{syntheticBox}));
    EXPECT_EQ(AppleMenuGeometry::lastMenuBarRescan(), scanned);
}

TEST_F(AppleMenuOverlayEwmhX11Test, ThePlainLogoTakesTheColoursOfTheDockBeneath) {
    auto palette = QGuiApplication::palette();
    auto text = palette.color(QPalette::WindowText), window = palette.color(QPalette::Window);
    auto lighter = text.lightnessF() > window.lightnessF() ? text : window;
    auto darker = lighter == text ? window : text;
    auto pixel = [](const QColor& c) { return ScreenPixel{c.red(), c.green(), c.blue()}; };
    // The middle of the logo of a 30-point bar, which it covers wholly.
    auto middle = [] { return screenshot(27, 14, 1, 1)[0][0]; };
    start();
    desktop->dock(0, 0, 1200, 30);
    ASSERT_TRUE(pumpEventsUntil([&] { return onePanelAt({0, 770, 44, 31}); }));
    auto* panel = controller->windows.front().get();
    EXPECT_TRUE(pumpEventsUntil([&] { return middle() == pixel(lighter); }))
        << middle().r << "," << middle().g << "," << middle().b;

    // A wider, light dock in a frame, as a window manager holds one, listed as a client: the bar
    // now, with the same logo box, so only the dock tells the panel to draw again. (Past the
    // once-a-second limit, the change of bar is found at once and the panel stays.)
    pumpEventsFor(1100ms);
    auto light = desktop->framedDock(0, 0, 1280, 30, 0xE0E0E0);
    ASSERT_TRUE(pumpEventsUntil([&] { return listedAsMenuBar(light, {0, 0, 1280, 30}); }));
    EXPECT_TRUE(pumpEventsUntil([&] { return middle() == pixel(darker); }))
        << middle().r << "," << middle().g << "," << middle().b;
    EXPECT_TRUE(onePanelAt({0, 770, 44, 31}));
    EXPECT_EQ(controller->windows.front().get(), panel);
}

} // namespace
