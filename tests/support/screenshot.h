#pragma once

#include <string>
#include <vector>

// A pixel of a screenshot; -1 in every channel where the screenshot gave none.
struct ScreenPixel {
    int r = -1, g = -1, b = -1;
    friend bool operator==(const ScreenPixel&, const ScreenPixel&) = default;
};

// The screen's pixels in a rectangle of X11 pixels, rows from the top, as ImageMagick's import
// takes them from the root window of the private server. With REVELA_SCREENSHOT_DIR set, the
// rectangle is also saved there as <name>.png, for a person to look at.
using Screenshot = std::vector<std::vector<ScreenPixel>>;
Screenshot screenshot(int x, int y, int width, int height, const std::string& name = {});
