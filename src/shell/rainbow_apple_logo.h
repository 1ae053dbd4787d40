#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>

#include "platform/geometry.h"
#include "platform/ui/graphics.h"

namespace shell {

// The six stripe colours, top to bottom.
const std::array<platform::Color, 6>& rainbowStripeColors();
// The stripe boundaries as fractions of the logo box's height from its top edge.
const std::array<double, 7>& rainbowStripeBoundaries();

// Opaque bounds of the symbol's bitmaps as unit rectangles (fractions of the bitmap, origin at
// its bottom-left corner), by (pixel width << 16) | pixel height.
std::map<std::uint64_t, platform::Rect>& logoBoundsCache();

// The bitmap of the system symbol "apple.logo" at 16 points, regular weight; made anew on
// every call.
std::optional<platform::Bitmap> logoSymbolImage();
// The part of the bitmap whose alpha is above 8, as a unit rectangle; the zero rectangle when
// there is none (and then nothing is cached).
platform::Rect logoOpaqueBounds(const platform::Bitmap& image);
// The logo box of a menu bar of that height, in the overlay view's coordinates.
platform::Rect rainbowLogoBox(double height);

// Paints the logo of a menu bar of that height in six colour stripes, clipped to the symbol's
// shape, into the current graphics context.
void drawRainbowAppleLogo(double height);
// Paints the same logo in one colour, as the menu bar shows its own.
void drawPlainAppleLogo(double height, platform::Color color);

} // namespace shell
