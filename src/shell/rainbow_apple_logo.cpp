/*
 * Paints the apple symbol at its place in the menu bar, in six stripes or in one colour, by
 * filling a box through a mask made from the symbol's bitmap. Both draw functions hand a fill to
 * fillAppleLogo, which sets the clip, runs the fill and restores the graphics state. Clear margins
 * in the bitmap would shrink the logo, so logoOpaqueBounds measures the visible part and the mask
 * is enlarged until that part covers the box. Measurements are cached by bitmap size, while the
 * bitmap itself is fetched for each drawing.
 */
#include "shell/rainbow_apple_logo.h"

#include "platform/system.h"
#include "platform/ui/image.h"

namespace shell {

using platform::Bitmap;
using platform::Color;
using platform::Rect;

const std::array<Color, 6>& rainbowStripeColors() {
    static const std::array<Color, 6> colors = [] {
        constexpr int table[6][3] = {{94, 189, 62}, {255, 185, 0},  {247, 130, 0},
                                     {226, 56, 56}, {151, 57, 153}, {0, 156, 223}};
        std::array<Color, 6> result;
        for (int i = 0; i < 6; ++i)
            result[i] = Color::srgb(table[i][0] / 255.0, table[i][1] / 255.0, table[i][2] / 255.0);
        return result;
    }();
    return colors;
}

const std::array<double, 7>& rainbowStripeBoundaries() {
    // The first stripe takes about 36% of the height, the other five about 12.8% apiece; the ends
    // are 0 and 1, so the stripes fill the whole box.
    static constexpr std::array<double, 7> boundaries = {0,
                                                         0.3618546845124283,
                                                         0.4894837476099427,
                                                         0.6171128107074569,
                                                         0.7447418738049714,
                                                         0.8724665391969408,
                                                         1};
    return boundaries;
}

namespace {
struct LogoBoundsCache {
    std::map<std::uint64_t, Rect> entries;
};
} // namespace

std::map<std::uint64_t, Rect>& logoBoundsCache() {
    return platform::System::current()
        .sharedInstance<LogoBoundsCache>([] { return std::make_unique<LogoBoundsCache>(); })
        .entries;
}

std::optional<Bitmap> logoSymbolImage() {
    auto symbol = platform::systemSymbolImage("apple.logo");
    if (!symbol)
        return std::nullopt;
    auto configured = symbol->withSymbolConfiguration({16, platform::FontWeight::regular});
    if (!configured)
        return std::nullopt;
    return configured->cgImage();
}

Rect logoOpaqueBounds(const Bitmap& image) {
    int w = image.width, h = image.height;
    auto key = (static_cast<std::uint64_t>(w) << 16) | static_cast<std::uint64_t>(h);
    auto& cache = logoBoundsCache();
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    Bitmap buffer(w, h);
    if (w > 0 && h > 0) {
        platform::Canvas context(buffer, 1);
        context.drawImage({0, 0, static_cast<double>(w), static_cast<double>(h)}, image);
    }
    int minRow = h, maxRow = -1, minColumn = w, maxColumn = -1;
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column)
            if (buffer.alpha(column, row) > 8) {
                minRow = std::min(minRow, row);
                maxRow = std::max(maxRow, row);
                minColumn = std::min(minColumn, column);
                maxColumn = std::max(maxColumn, column);
            }
    // Reached when no pixel passed or the bitmap has no width or height; leaving here also keeps
    // the divisions below from dividing by zero.
    if (maxRow < 0)
        return {};
    // Rows count from the top, the unit rectangle from the bottom: with h 20, minRow 2 and maxRow
    // 16, y is 3/20 = 0.15 and the height 15/20 = 0.75.
    Rect unit{static_cast<double>(minColumn) / w, static_cast<double>(h - 1 - maxRow) / h,
              static_cast<double>(maxColumn - minColumn + 1) / w,
              static_cast<double>(maxRow - minRow + 1) / h};
    cache[key] = unit;
    return unit;
}

Rect rainbowLogoBox(double height) {
    // For height 24, y is 4.25 + 1.25 = 5.5; the negative inset then grows the box by 0.35 on each
    // side, to x 20.65, y 5.15, width 13.2, height 16.2.
    Rect box{21, (height - 15.5) * 0.5 + 1.25, 12.5, 15.5};
    return box.insetBy(-0.35, -0.35);
}

namespace {

// Runs fill (canvas, logo box, compositing operation) clipped to the symbol's shape stretched
// over the logo box of a menu bar of that height; nothing without a context or the symbol.
template <class Fill>
void fillAppleLogo(double height, Fill fill) {
    auto* context = platform::GraphicsContext::current();
    auto* canvas = context ? context->drawingContext() : nullptr;
    if (!canvas)
        return;
    auto image = logoSymbolImage();
    if (!image)
        return;
    Rect box = rainbowLogoBox(height);
    Rect unit = logoOpaqueBounds(*image);
    if (unit.width <= 0 || unit.height <= 0)
        return;
    canvas->saveGState();
    // The whole bitmap is scaled so that its visible part lands on the box: with box x 20.65 and
    // width 13.2, unit x 0.125 and width 0.75, the mask is 17.6 wide and starts at 20.65 - 2.2 =
    // 18.45.
    Rect mask;
    mask.width = box.width / unit.width;
    mask.height = box.height / unit.height;
    mask.x = box.minX() - unit.minX() * mask.width;
    mask.y = box.minY() - unit.minY() * mask.height;
    canvas->clipToMask(mask, *image);
    fill(*canvas, box, context->compositingOperation);
    canvas->restoreGState();
}

} // namespace

void drawRainbowAppleLogo(double height) {
    fillAppleLogo(height, [](platform::Canvas& canvas, const Rect& box,
                             platform::CompositingOperation operation) {
        auto& boundaries = rainbowStripeBoundaries();
        for (int i = 1; i <= 6; ++i) {
            // y grows upwards, so the stripes are measured down from maxY; neighbours share a
            // boundary and leave no gap.
            double top = box.maxY() - box.height * boundaries[i - 1];
            double bottom = box.maxY() - box.height * boundaries[i];
            canvas.fillRect({box.minX(), bottom, box.width, top - bottom},
                            rainbowStripeColors()[i - 1], operation);
        }
    });
}

void drawPlainAppleLogo(double height, Color color) {
    fillAppleLogo(height, [&](platform::Canvas& canvas, const Rect& box,
                              platform::CompositingOperation operation) {
        canvas.fillRect(box, color, operation);
    });
}

} // namespace shell
