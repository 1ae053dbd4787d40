/*
 * Runs the logo panel, its press highlight and the anchor panel against a simulated window system,
 * so that frames, stacking and drawn pixels can be checked in-process. A click goes through
 * windows() to the panel, which shows its highlight, calls the callback given to make() with the
 * pop-up point, and has dropped the highlight by the time the click returns. Checks on the open
 * menu therefore sit inside the callback, and checks on the state left behind follow the click. A
 * panel must be ordered front before it is clicked, as make() leaves it hidden. Frames are in
 * screen points with y upward.
 */
#include "model/preferences.h"
#include "platform/sim/sim_window_system.h"
#include "shell/apple_menu_anchor_window.h"
#include "shell/apple_menu_highlight_window.h"
#include "shell/apple_menu_overlay_window.h"
#include "support/sim_test.h"

using platform::Point;
using platform::Rect;
using shell::AppleMenuOverlayWindow;

namespace {

class AppleMenuOverlayWindowTest : public SimTest {
protected:
    // Returns a reference, so a setting written through it, such as menuBarText, holds for later
    // renders in the same test.
    platform::sim::SimWindowSystem& windows() {
        return sim().get<platform::sim::SimWindowSystem>();
    }
};

// Both results are fixed offsets from the panel's frame. The highlight starts 6 points right and 5
// up, is 2 narrower and 11 lower: {0, 958, 44, 25} gives height 25 − 11 = 14 and a right edge at
// 48, 4 points past the panel's. The menu pops up at the panel's left edge, 6 points below its
// bottom: 958 − 6 = 952.
TEST_F(AppleMenuOverlayWindowTest, PressFramesFollowTheBar) {
    struct Case {
        Rect panel, highlight;
        Point popUp;
    };
    // The cases cover a taller bar, 38 − 11 = 27, and a panel at a negative x, where the offsets
    // must be added just the same: −1440 + 6 = −1434.
    for (auto& c : {Case{{0, 958, 44, 25}, {6, 963, 42, 14}, {0, 952}},
                    Case{{1512, 1073, 44, 38}, {1518, 1078, 42, 27}, {1512, 1067}},
                    Case{{-1440, 900, 44, 25}, {-1434, 905, 42, 14}, {-1440, 894}}}) {
        EXPECT_EQ(AppleMenuOverlayWindow::highlightFrame(c.panel), c.highlight);
        EXPECT_EQ(AppleMenuOverlayWindow::popUpPoint(c.panel), c.popUp);
    }
}

TEST_F(AppleMenuOverlayWindowTest, TheOverlayPanelHasTheSharedSettings) {
    auto panel = AppleMenuOverlayWindow::make({0, 958, 44, 25}, [](Point) {});
    EXPECT_EQ(panel->styleMask(), 128u);
    EXPECT_FALSE(panel->isOpaque());
    EXPECT_EQ(panel->backgroundColor(), platform::Color::black(0.004));
    EXPECT_FALSE(panel->hasShadow());
    EXPECT_EQ(panel->level(), 25);
    EXPECT_EQ(panel->collectionBehavior(), 0x151u);
    EXPECT_FALSE(panel->isMovable());
    EXPECT_EQ(panel->animationBehavior(), platform::AnimationBehavior::none);
    EXPECT_FALSE(panel->isVisible()) << "the controller orders it front";
    EXPECT_FALSE(panel->ignoresMouseEvents());
    ASSERT_NE(panel->overlayView(), nullptr);
    EXPECT_TRUE(panel->overlayView()->isAccessibilityElement());
    EXPECT_EQ(panel->overlayView()->accessibilityLabel(), "Pomodeck Revela");
    EXPECT_EQ(panel->overlayView()->accessibilityRole(), "AXMenuBarItem");
    EXPECT_TRUE(panel->overlayView()->acceptsFirstMouse(nullptr));
}

TEST_F(AppleMenuOverlayWindowTest, MadeWhileTheMenuIsNotReplacedItIgnoresTheMouse) {
    // Set before make(), since the new panel is expected to follow the preference at once, both
    // for the mouse and for accessibility.
    model::Preferences::shared().setReplacesAppleMenu(false);
    auto panel = AppleMenuOverlayWindow::make({0, 958, 44, 25}, [](Point) {});
    EXPECT_TRUE(panel->ignoresMouseEvents());
    EXPECT_FALSE(panel->overlayView()->isAccessibilityElement());
}

TEST_F(AppleMenuOverlayWindowTest, APressShowsTheHighlightBelowWhileTheMenuIsOpen) {
    // Declared before make() because the callback reads it by reference; by the time a press runs
    // the callback, the assignment is done.
    std::shared_ptr<AppleMenuOverlayWindow> panel;
    std::vector<Point> points;
    panel = AppleMenuOverlayWindow::make({0, 958, 44, 25}, [&](Point p) {
        points.push_back(p);
        // In a lambda a failed ASSERT leaves the lambda, not the test, so the click and the checks
        // after it still run.
        ASSERT_TRUE(panel->highlight);
        EXPECT_EQ(panel->highlight->frame(), (Rect{6, 963, 42, 14}));
        EXPECT_EQ(panel->highlight->parentWindow(), panel.get());
        EXPECT_EQ(panel->highlight->orderingInParent(), platform::WindowOrderingMode::below);
        EXPECT_TRUE(panel->highlight->isVisible());
        EXPECT_TRUE(panel->highlight->ignoresMouseEvents());
        // The mask is made for the highlight's height, 14, not for the panel's 25.
        EXPECT_EQ(panel->highlight->maskedHeight, 14);
    });
    panel->menuBarAppearance = [] { return platform::Appearance{"dark"}; };
    panel->orderFrontRegardless();
    ASSERT_TRUE(windows().click({20, 970}));
    // Proves that the callback ran, exactly once; without this, its expectations could be skipped
    // unnoticed. The point is the panel's left edge and 958 − 6.
    EXPECT_EQ(points, (std::vector<Point>{{0, 952}}));
    EXPECT_FALSE(panel->highlight);
    EXPECT_TRUE(panel->childWindows().empty());
    EXPECT_EQ(windows().visiblePanels().size(), 1u) << "the highlight is gone";
}

// Two presses on one panel, with its frame and the bar's appearance changed in between, show that
// nothing from the first highlight is carried into the second.
TEST_F(AppleMenuOverlayWindowTest, EachPressHighlightsThePanelWhereItIsNow) {
    std::shared_ptr<AppleMenuOverlayWindow> panel;
    std::vector<Rect> frames;
    std::vector<std::optional<platform::Appearance>> appearances;
    panel = AppleMenuOverlayWindow::make({0, 958, 44, 25}, [&](Point) {
        ASSERT_TRUE(panel->highlight);
        EXPECT_TRUE(panel->highlight->isVisible());
        EXPECT_EQ(panel->highlight->parentWindow(), panel.get());
        frames.push_back(panel->highlight->frame());
        appearances.push_back(panel->highlight->appearance());
    });
    panel->menuBarAppearance = [] { return platform::Appearance{"dark"}; };
    panel->orderFrontRegardless();
    ASSERT_TRUE(windows().click({20, 970}));
    // A taller bar further right, whose appearance is not known.
    panel->setFrame({200, 950, 44, 33}, false);
    // An unknown appearance has to reach the second highlight as nullopt; a leftover "dark" from
    // the first press would fail below.
    panel->menuBarAppearance = [] { return std::optional<platform::Appearance>(); };
    ASSERT_TRUE(windows().click({220, 960}));
    // Must be an ASSERT: the callback adds a frame only once it has found a highlight, and the
    // next lines index both entries.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0], (Rect{6, 963, 42, 14}));
    EXPECT_EQ(frames[1], AppleMenuOverlayWindow::highlightFrame({200, 950, 44, 33}));
    EXPECT_EQ(appearances, (std::vector<std::optional<platform::Appearance>>{
                               platform::Appearance{"dark"}, std::nullopt}));
    EXPECT_FALSE(panel->highlight);
    EXPECT_EQ(windows().visiblePanels().size(), 1u) << "the highlight is gone";
}

// The true passed to click() makes it a right click, while the accessibility press involves no
// pointer at all. Both must reach the same callback, hence a count of 2.
TEST_F(AppleMenuOverlayWindowTest, RightClickAndAccessibilityPressActLikeAClick) {
    int presses = 0;
    auto panel = AppleMenuOverlayWindow::make({0, 958, 44, 25}, [&](Point) { ++presses; });
    panel->orderFrontRegardless();
    EXPECT_TRUE(windows().click({20, 970}, true));
    EXPECT_TRUE(panel->overlayView()->accessibilityPerformPress());
    EXPECT_EQ(presses, 2);
}

TEST_F(AppleMenuOverlayWindowTest, APanelDroppedDuringItsPressLivesUntilThePressEnds) {
    std::shared_ptr<AppleMenuOverlayWindow> panel;
    bool ran = false;
    panel = AppleMenuOverlayWindow::make({0, 958, 44, 25}, [&](Point) {
        panel->orderOut();
        // Drops the test's own reference in the middle of the press. The next statement still uses
        // the lambda's captures, so the panel that holds the lambda has to outlive the call.
        panel.reset();
        ran = true;
    });
    panel->orderFrontRegardless();
    // A weak pointer watches the panel without keeping it alive: once the click has returned it
    // must have expired, or something still owns the panel.
    std::weak_ptr<AppleMenuOverlayWindow> weak = panel;
    ASSERT_TRUE(windows().click({20, 970}));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(windows().panels().empty());
}

TEST_F(AppleMenuOverlayWindowTest, TheHighlightMaskIsACapsuleRemadeOnlyForANewHeight) {
    auto highlight = shell::AppleMenuHighlightWindow::make({6, 963, 42, 14}, std::nullopt);
    auto* effect = dynamic_cast<platform::VisualEffectView*>(highlight->contentView());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->material(), 4);
    EXPECT_EQ(effect->state(), 1);
    EXPECT_EQ(effect->autoresizingMask(), 18u);
    ASSERT_TRUE(effect->maskImage());
    // The mask is as small as a stretchable capsule can be: two end caps of half the height, 7
    // each, and one column between them, 7 + 1 + 7 = 15. The insets keep the caps unstretched, so
    // one image serves every width.
    EXPECT_EQ(effect->maskImage()->size(), (platform::Size{15, 14}));
    EXPECT_EQ(effect->maskImage()->capInsets(), (platform::EdgeInsets{0, 7, 0, 7}));
    auto displays = [&] {
        return platform::sim::SimPanelPeer::of(*highlight).calls(platform::PanelAspect::display);
    };
    int before = displays();
    // Only the width changes, 42 to 80, so the image still fits and no display call may be added.
    highlight->setFrame({6, 963, 80, 14}, false);
    EXPECT_EQ(displays(), before) << "same height: same mask";
    highlight->setFrame({6, 963, 80, 20}, false);
    EXPECT_EQ(highlight->maskedHeight, 20);
    EXPECT_EQ(effect->maskImage()->size(), (platform::Size{21, 20}));
    // A height of 0 leaves no capsule to draw; the mask made for 20 is kept.
    highlight->setFrame({6, 963, 80, 0}, false);
    EXPECT_EQ(highlight->maskedHeight, 20);
}

TEST_F(AppleMenuOverlayWindowTest, TheHighlightShowsAsACapsule) {
    auto highlight = shell::AppleMenuHighlightWindow::make({0, 0, 42, 14}, std::nullopt);
    // At scale 2 the 42 × 14 window becomes 84 × 28 pixels, so (83, 27) is the corner opposite (0,
    // 0) and row 14 is half way up, where the capsule reaches both ends.
    auto bitmap = windows().render(*highlight, 2);
    EXPECT_EQ(bitmap.alpha(0, 0), 0) << "rounded corner";
    EXPECT_EQ(bitmap.alpha(83, 27), 0) << "rounded corner";
    EXPECT_GT(bitmap.alpha(42, 14), 100) << "middle";
    EXPECT_GT(bitmap.alpha(1, 14), 100) << "left end, half way up";
    EXPECT_GT(bitmap.alpha(82, 14), 100) << "right end, half way up";
}

TEST_F(AppleMenuOverlayWindowTest, TheAnchorIsAClickThroughOnePointPanel) {
    auto anchor = shell::AppleMenuAnchorWindow::make({0, 952, 1, 1});
    EXPECT_EQ(anchor->contentView(), anchor->anchorView.get());
    EXPECT_EQ(anchor->anchorView->frame(), (Rect{0, 0, 1, 1}));
    EXPECT_TRUE(anchor->ignoresMouseEvents());
    EXPECT_EQ(anchor->level(), 25);
}

TEST_F(AppleMenuOverlayWindowTest, WithoutTheSixColorsTheLogoIsInTheBarsTextColor) {
    auto panel = AppleMenuOverlayWindow::make({0, 958, 44, 25}, [](Point) {});
    // Rendered before the preference is switched off, as the reference shape for the plain logo.
    // The same panel is drawn again afterwards, so drawing has to read the preference and the
    // bar's text colour afresh.
    auto rainbow = windows().render(*panel, 2);
    model::Preferences::shared().setDrawsRainbowAppleLogo(false);
    for (auto text : {platform::Color::srgb(1, 1, 1), platform::Color::srgb(0.2, 0.4, 0.6)}) {
        windows().menuBarText = text;
        auto plain = windows().render(*panel, 2);
        int covered = 0, shaped = 0;
        for (int row = 0; row < plain.height; ++row)
            for (int column = 0; column < plain.width; ++column) {
                auto* p = plain.pixel(column, row);
                // The six-colour logo's shape (whose stripes meet in rows that they cover less).
                int before = rainbow.alpha(column, row);
                // Alpha up to 8 counts as outside the logo and must match within 2. Elsewhere the
                // plain logo may be more opaque than the striped one, but not less by more than 1.
                shaped += before <= 8 ? std::abs(p[3] - before) <= 2 : p[3] >= before - 1;
                // Counts fully opaque pixels within one step of the text colour: red 0.2 is 51, so
                // 50 to 52 pass.
                if (p[3] == 255 && std::abs(p[0] - text.red * 255) <= 1 &&
                    std::abs(p[1] - text.green * 255) <= 1 && std::abs(p[2] - text.blue * 255) <= 1)
                    ++covered;
            }
        EXPECT_EQ(shaped, plain.width * plain.height);
        EXPECT_GT(covered, 250) << "of " << plain.width * plain.height;
    }
}

TEST_F(AppleMenuOverlayWindowTest, AReframedPanelDrawsForItsNewBar) {
    // A taller bar at the same left edge re-frames the panel rather than replacing it.
    auto reframed = AppleMenuOverlayWindow::make({0, 958, 44, 25}, [](Point) {});
    reframed->setFrame({0, 944, 44, 39}, false);
    // Made at the final frame, this panel is the reference: size and pixels must be equal, so
    // nothing drawn or laid out for the 25-point frame may remain.
    auto fresh = AppleMenuOverlayWindow::make({0, 944, 44, 39}, [](Point) {});
    EXPECT_EQ(reframed->overlayView()->bounds(), fresh->overlayView()->bounds());
    EXPECT_EQ(windows().render(*reframed, 2).pixels, windows().render(*fresh, 2).pixels);
}

} // namespace
