/*
 * Captures a rectangle of the X11 root window with ImageMagick's import and parses its text form
 * into rows of pixels, saving a PNG too when a folder and a name are given.
 */
#include "support/screenshot.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "support/x_server.h"

Screenshot screenshot(int x, int y, int width, int height, const std::string& name) {
    std::ostringstream crop;
    crop << width << "x" << height << "+" << x << "+" << y;
    const char* folder = std::getenv("REVELA_SCREENSHOT_DIR");
    if (folder && *folder && !name.empty())
        runX11Command("import -window root -crop " + crop.str() + " '" + folder + "/" + name +
                      ".png'");
    std::istringstream lines(
        captureX11Command("import -window root -crop " + crop.str() + " -depth 8 txt:-"));
    // Pixels that no line describes keep this initial value.
    Screenshot pixels(height, std::vector<ScreenPixel>(width));
    std::string line;
    while (std::getline(lines, line)) {
        int px, py, r, g, b;
        // The header line yields no numbers and is skipped.
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d", &px, &py, &r, &g, &b) == 5 && px >= 0 &&
            py >= 0 && px < width && py < height)
            pixels[py][px] = {r, g, b};
    }
    return pixels;
}
