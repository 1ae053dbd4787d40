/*
 * Plain value types for screen geometry, compared member by member. A rectangle is stored as its
 * lower-left corner and size; its far edges are computed on each call.
 */
#pragma once

#include <algorithm>

namespace platform {

// Points in screen coordinates: origin at the bottom-left corner of the first screen, y upward.
struct Point {
    double x = 0;
    double y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width = 0;
    double height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    Size size() const { return {width, height}; }
    bool isEmpty() const { return width <= 0 || height <= 0; }
    // Half open: with x 0 and width 10, 0 is inside and 10 is not, so adjoining rectangles share
    // no point.
    bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
    // Both sides move, so width 10 with dx 6 becomes -2, which isEmpty reports. Negative amounts
    // enlarge.
    Rect insetBy(double dx, double dy) const {
        return {x + dx, y + dy, width - 2 * dx, height - 2 * dy};
    }
    Rect intersection(const Rect& other) const {
        double left = std::max(x, other.x), right = std::min(maxX(), other.maxX());
        double bottom = std::max(y, other.y), top = std::min(maxY(), other.maxY());
        // Rectangles that are apart or only touch give an all-zero Rect, never a negative size.
        if (right <= left || top <= bottom)
            return {};
        return {left, bottom, right - left, top - bottom};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

} // namespace platform
