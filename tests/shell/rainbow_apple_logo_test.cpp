/*
 * Checks the geometry, the measuring and the drawing of a six-striped logo for a 24-point bar. The
 * opaque part of the symbol bitmap is measured as fractions of its size and cached by size, and
 * drawing uses it to fit the symbol to the logo box and clip the stripes to its shape. Points
 * count upwards from the bottom while bitmap rows count downwards from the top, so the pixel tests
 * convert between the two. The cache checks need each test to start with an empty cache.
 */
#include <cmath>

#include "platform/sim/sim_desktop.h"
#include "shell/rainbow_apple_logo.h"
#include "support/sim_test.h"

using platform::Bitmap;
using platform::Rect;

namespace {

class RainbowAppleLogoTest : public SimTest {};

void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

// Sets only the alpha byte of the listed pixels and relies on a new bitmap being transparent
// everywhere else.
Bitmap withAlpha(int w, int h, const std::vector<std::pair<int, int>>& opaque, int alpha = 255) {
    Bitmap b(w, h);
    for (auto [column, row] : opaque)
        b.pixel(column, row)[3] = static_cast<std::uint8_t>(alpha);
    return b;
}

TEST_F(RainbowAppleLogoTest, TheLogoBoxAndStripesOfA24PointBar) {
    Rect box = shell::rainbowLogoBox(24);
    expectNear(box, {20.65, 5.15, 13.2, 16.2});
    // The boundaries are fractions measured down from the top of the box: 0 gives 5.15 + 16.2 =
    // 21.35 and 1 gives 5.15. Seven of them enclose six stripes.
    const double expected[7] = {21.35, 15.488, 13.4204, 11.3528, 9.2852, 7.216, 5.15};
    auto& boundaries = shell::rainbowStripeBoundaries();
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(box.maxY() - box.height * boundaries[i], expected[i], 5e-4) << i;
}

TEST_F(RainbowAppleLogoTest, OpaqueBoundsAreTheBoxOfPixelsWithAlphaAbove8) {
    auto b = withAlpha(4, 4, {{1, 1}, {3, 1}, {2, 2}});
    b.pixel(0, 0)[3] = 8; // at the threshold: not opaque
    // Columns 1 to 3 of 4 give x 0.25 and width 0.75. Rows 1 and 2 give height 0.5, and the one
    // row below them gives y 0.25.
    expectNear(shell::logoOpaqueBounds(b), {0.25, 0.25, 0.75, 0.5});
}

TEST_F(RainbowAppleLogoTest, ABitmapWithoutOpaquePixelsIsMeasuredEveryTime) {
    auto faint = withAlpha(4, 4, {{0, 0}, {3, 3}}, 8);
    EXPECT_EQ(shell::logoOpaqueBounds(faint), Rect{});
    // An empty result must not be stored, or the solid bitmap of the same size below would get it
    // back.
    EXPECT_TRUE(shell::logoBoundsCache().empty());
    auto solid = withAlpha(4, 4, {{0, 3}});
    expectNear(shell::logoOpaqueBounds(solid), {0, 0, 0.25, 0.25});
}

TEST_F(RainbowAppleLogoTest, BitmapsOfOneSizeShareTheCacheEntry) {
    expectNear(shell::logoOpaqueBounds(withAlpha(4, 4, {{0, 0}})), {0, 0.75, 0.25, 0.25});
    // This pixel is at the bottom right and would measure {0.75, 0, 0.25, 0.25}. The bounds of the
    // first bitmap come back because only the size is looked up.
    expectNear(shell::logoOpaqueBounds(withAlpha(4, 4, {{3, 3}})), {0, 0.75, 0.25, 0.25});
    EXPECT_EQ(shell::logoBoundsCache().size(), 1u);
    // The key packs both dimensions into one number, 16 bits apart: 4 and 4 give 262148.
    EXPECT_EQ(shell::logoBoundsCache().begin()->first, (4u << 16) | 4u);
}

TEST_F(RainbowAppleLogoTest, TheSymbolHasAShape) {
    auto image = shell::logoSymbolImage();
    ASSERT_TRUE(image) << "the symbol resource is missing";
    Rect unit = shell::logoOpaqueBounds(*image);
    EXPECT_GT(unit.width, 0.5);
    EXPECT_GT(unit.height, 0.5);
}

// Draws the logo of a 24-point bar at 4 pixels a point.
Bitmap drawLogo() {
    constexpr double scale = 4;
    // 44 by 25 points become 176 by 100 pixels. The height of 25 is the one used in the row
    // conversions of the tests.
    Bitmap bitmap(static_cast<int>(44 * scale), static_cast<int>(25 * scale));
    platform::Canvas canvas(bitmap, scale);
    platform::GraphicsContext context(&canvas);
    // The drawing function takes no canvas and paints into the current context, so the scope has
    // to be open around the call.
    platform::GraphicsContext::Scope scope(context);
    shell::drawRainbowAppleLogo(24);
    return bitmap;
}

TEST_F(RainbowAppleLogoTest, PaintsSixStripesInsideTheSymbolShapeOnly) {
    constexpr double scale = 4;
    Bitmap bitmap = drawLogo();
    Rect box = shell::rainbowLogoBox(24);
    auto& boundaries = shell::rainbowStripeBoundaries();
    int transparentInBox = 0;
    for (int row = 0; row < bitmap.height; ++row)
        for (int column = 0; column < bitmap.width; ++column) {
            // Row 0 covers the points from 24.75 to 25, the top edge of the bitmap.
            Rect pixel{column / scale, 25 - (row + 1) / scale, 1 / scale, 1 / scale};
            auto* p = bitmap.pixel(column, row);
            // Pixels that the box edge cuts through may be partly painted, so only those wholly
            // outside must be clear.
            if (pixel.intersection(box).isEmpty()) {
                EXPECT_EQ(p[3], 0) << "outside the logo box at " << pixel.x << "," << pixel.y;
                continue;
            }
            if (p[3] == 0)
                ++transparentInBox;
        }
    EXPECT_GT(transparentInBox, 0) << "the stripes are clipped to the symbol, not the box";
    for (int stripe = 0; stripe < 6; ++stripe) {
        double top = box.maxY() - box.height * boundaries[stripe];
        double bottom = box.maxY() - box.height * boundaries[stripe + 1];
        auto color = shell::rainbowStripeColors()[stripe];
        int solid = 0;
        // Rounding inwards keeps to rows that lie wholly in one stripe. The first runs from 21.35
        // down to 15.488, that is 14.6 to 38.05 in rows, so rows 15 to 37 are checked.
        for (int row = static_cast<int>(std::ceil((25 - top) * scale));
             row < static_cast<int>((25 - bottom) * scale); ++row)
            for (int column = 0; column < bitmap.width; ++column) {
                auto* p = bitmap.pixel(column, row);
                // Partly covered pixels at the edge of the shape don't carry the full stripe
                // colour.
                if (p[3] != 255)
                    continue;
                ++solid;
                EXPECT_NEAR(p[0], color.red * 255, 1) << "stripe " << stripe;
                EXPECT_NEAR(p[1], color.green * 255, 1) << "stripe " << stripe;
                EXPECT_NEAR(p[2], color.blue * 255, 1) << "stripe " << stripe;
            }
        EXPECT_GT(solid, 0) << "stripe " << stripe << " is painted";
    }
}

TEST_F(RainbowAppleLogoTest, TheSymbolFillsTheLogoBoxExactly) {
    constexpr double scale = 4;
    // A finer symbol bitmap, as on a screen of two pixels a point.
    sim().get<platform::sim::SimScreens>().setBackingScaleFactor(2);
    Bitmap bitmap = drawLogo();
    // The extremes start reversed, so the first opaque pixel sets all four. If nothing is painted
    // they stay out of range and the checks fail.
    int minColumn = bitmap.width, maxColumn = -1, minRow = bitmap.height, maxRow = -1;
    for (int row = 0; row < bitmap.height; ++row)
        for (int column = 0; column < bitmap.width; ++column)
            if (bitmap.alpha(column, row) > 8) {
                minColumn = std::min(minColumn, column);
                maxColumn = std::max(maxColumn, column);
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
            }
    Rect box = shell::rainbowLogoBox(24);
    // Within one symbol pixel.
    EXPECT_NEAR(minColumn / scale, box.minX(), 0.5);
    // The far edge of a pixel is one past its index. The tolerance of 0.5 points is one symbol
    // pixel at two pixels a point.
    EXPECT_NEAR((maxColumn + 1) / scale, box.maxX(), 0.5);
    EXPECT_NEAR(25 - minRow / scale, box.maxY(), 0.5);
    EXPECT_NEAR(25 - (maxRow + 1) / scale, box.minY(), 0.5);
}

TEST_F(RainbowAppleLogoTest, DrawsNothingWithoutAGraphicsContext) {
    ASSERT_EQ(platform::GraphicsContext::current(), nullptr);
    shell::drawRainbowAppleLogo(24);
    EXPECT_TRUE(shell::logoBoundsCache().empty()) << "returned before measuring the symbol";
}

} // namespace
