#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/geometry.h"

namespace platform {

// A colour in the sRGB colour space, each channel from 0 to 1.
struct Color {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 0;
    static Color srgb(double red, double green, double blue, double alpha = 1) {
        return {red, green, blue, alpha};
    }
    static Color black(double alpha = 1) { return {0, 0, 0, alpha}; }
    static Color clear() { return {}; }
    friend bool operator==(const Color&, const Color&) = default;
};

// Pixels of 8-bit red, green, blue and alpha, alpha premultiplied; the first row in memory is
// the picture's top row.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    Bitmap() = default;
    Bitmap(int width, int height)
        : width(width), height(height),
          pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {}
    std::uint8_t* pixel(int column, int row) {
        return pixels.data() + (static_cast<std::size_t>(row) * width + column) * 4;
    }
    const std::uint8_t* pixel(int column, int row) const {
        return pixels.data() + (static_cast<std::size_t>(row) * width + column) * 4;
    }
    std::uint8_t alpha(int column, int row) const { return pixel(column, row)[3]; }
};

// An outline of straight and cubic segments, in points, y upward.
class Path {
public:
    void moveTo(Point p);
    void lineTo(Point p);
    void curveTo(Point control1, Point control2, Point end);
    void closePath();
    static Path roundedRect(const Rect& rect, double radiusX, double radiusY);
    // The outline as closed polygons, curves flattened.
    const std::vector<std::vector<Point>>& polygons() const { return polygons_; }

private:
    std::vector<std::vector<Point>> polygons_;
    Point current_;
};

enum class CompositingOperation { sourceOver, copy };

// Draws into a bitmap. Coordinates are points with the origin at the bitmap's bottom-left
// corner, y upward; a point is scale pixels. Edges are anti-aliased.
class Canvas {
public:
    Canvas(Bitmap& target, double scale);

    Bitmap& target() { return target_; }
    double scale() const { return scale_; }
    void saveGState();
    void restoreGState();
    // Limits later drawing to the mask's coverage (its alpha), the mask stretched over rect;
    // nothing outside rect is drawn.
    void clipToMask(const Rect& rect, const Bitmap& mask);
    void fillRect(const Rect& rect, Color color,
                  CompositingOperation operation = CompositingOperation::sourceOver);
    void fillPath(const Path& path, Color color,
                  CompositingOperation operation = CompositingOperation::sourceOver);
    // Draws the bitmap stretched over rect, source over.
    void drawImage(const Rect& rect, const Bitmap& image);

private:
    void blend(std::size_t index, Color color, double coverage, CompositingOperation operation);
    double clipAt(std::size_t index) const { return clip_ ? (*clip_)[index] : 1.0; }

    Bitmap& target_;
    double scale_;
    std::optional<std::vector<float>> clip_;
    std::vector<std::optional<std::vector<float>>> saved_;
};

// The graphics context of the drawing pass now running, if any: a view's drawing reaches its
// canvas through current().
class GraphicsContext {
public:
    explicit GraphicsContext(Canvas* canvas) : canvas_(canvas) {}
    Canvas* drawingContext() const { return canvas_; }
    CompositingOperation compositingOperation = CompositingOperation::sourceOver;

    static GraphicsContext* current();

    // Makes a context current for its lifetime, restoring the previous one afterwards.
    class Scope {
    public:
        explicit Scope(GraphicsContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        GraphicsContext* previous_;
    };

private:
    Canvas* canvas_;
};

} // namespace platform
