/*
 * Rasterises filled shapes and images into a premultiplied 8-bit bitmap. Path flattens curves as
 * they are added, so fillPath meets straight edges only. The drawing calls turn points, y upward,
 * into pixel rows counted from the top, work out each pixel's coverage and scale it by the clip,
 * which clipToMask narrows and saveGState and restoreGState keep on a stack. A per-thread pointer
 * names the current GraphicsContext; nested Scope objects set it and put it back.
 */
#include "platform/ui/graphics.h"

#include <algorithm>
#include <cmath>

namespace platform {

void Path::moveTo(Point p) {
    polygons_.push_back({p});
    current_ = p;
}

void Path::lineTo(Point p) {
    if (polygons_.empty())
        polygons_.push_back({current_});
    polygons_.back().push_back(p);
    current_ = p;
}

// Evaluates the cubic at 16 even steps and joins the points with lineTo. At i = 8 the weights a to
// d are 0.125, 0.375, 0.375 and 0.125; at i = 16 they are 0, 0, 0 and 1, which lands on end
// itself.
void Path::curveTo(Point c1, Point c2, Point end) {
    constexpr int segments = 16;
    // Copied because each lineTo below moves current_, while the formula needs the curve's own
    // start.
    Point start = current_;
    for (int i = 1; i <= segments; ++i) {
        double t = static_cast<double>(i) / segments, u = 1 - t;
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        lineTo({a * start.x + b * c1.x + c * c2.x + d * end.x,
                a * start.y + b * c1.y + c * c2.y + d * end.y});
    }
}

// Adds no point, since fillPath joins a polygon's last point to its first anyway; it only moves
// current_ back to the start.
void Path::closePath() {
    if (!polygons_.empty() && !polygons_.back().empty())
        current_ = polygons_.back().front();
}

Path Path::roundedRect(const Rect& rect, double rx, double ry) {
    // Each radius is held to half its side so that neighbouring corners cannot overlap: a radius
    // of 8 on a width of 10 becomes 5, and the straight bottom and top edges shrink to nothing.
    rx = std::clamp(rx, 0.0, rect.width / 2);
    ry = std::clamp(ry, 0.0, rect.height / 2);
    constexpr double k = 0.5522847498; // cubic handle length of a quarter circle
    double x0 = rect.minX(), x1 = rect.maxX(), y0 = rect.minY(), y1 = rect.maxY();
    Path path;
    path.moveTo({x0 + rx, y0});
    path.lineTo({x1 - rx, y0});
    path.curveTo({x1 - rx + k * rx, y0}, {x1, y0 + ry - k * ry}, {x1, y0 + ry});
    path.lineTo({x1, y1 - ry});
    path.curveTo({x1, y1 - ry + k * ry}, {x1 - rx + k * rx, y1}, {x1 - rx, y1});
    path.lineTo({x0 + rx, y1});
    path.curveTo({x0 + rx - k * rx, y1}, {x0, y1 - ry + k * ry}, {x0, y1 - ry});
    path.lineTo({x0, y0 + ry});
    path.curveTo({x0, y0 + ry - k * ry}, {x0 + rx - k * rx, y0}, {x0 + rx, y0});
    path.closePath();
    return path;
}

Canvas::Canvas(Bitmap& target, double scale) : target_(target), scale_(scale) {}

void Canvas::saveGState() {
    saved_.push_back(clip_);
}

// A restore with no matching save leaves the clip as it is.
void Canvas::restoreGState() {
    if (saved_.empty())
        return;
    clip_ = std::move(saved_.back());
    saved_.pop_back();
}

namespace {

double channel(std::uint8_t value) {
    return value / 255.0;
}

std::uint8_t byte(double value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// The share of pixel [index, index + 1) covered by the span [from, to).
double overlap(int index, double from, double to) {
    // The span from 1.25 to 3 gives pixel 1 a share of 0.75, pixel 2 a share of 1 and pixel 3
    // nothing.
    return std::max(0.0, std::min<double>(to, index + 1) - std::max<double>(from, index));
}

// Bilinear sample of one channel at pixel-space coordinates (centres at half pixels).
double sample(const Bitmap& image, double u, double v, int channelIndex) {
    // With centres at half pixels, u = 1.0 gives fx = 0.5 and mixes pixels 0 and 1 equally.
    // Neighbours past an edge are clamped to the border pixel, which needs an image of at least
    // one pixel; both callers check that first.
    double fx = u - 0.5, fy = v - 0.5;
    int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
    double tx = fx - x0, ty = fy - y0;
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, image.width - 1);
        y = std::clamp(y, 0, image.height - 1);
        return channel(image.pixel(x, y)[channelIndex]);
    };
    double top = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx;
    double bottom = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx;
    return top * (1 - ty) + bottom * ty;
}

} // namespace

void Canvas::blend(std::size_t index, Color color, double coverage,
                   CompositingOperation operation) {
    coverage *= clipAt(index);
    if (coverage <= 0)
        return;
    std::uint8_t* p = target_.pixels.data() + index * 4;
    double a = color.alpha * coverage;
    double source[4] = {color.red * a, color.green * a, color.blue * a, a};
    for (int c = 0; c < 4; ++c) {
        double destination = channel(p[c]);
        // Copy replaces the covered share whatever the colour's alpha, so a clear colour at full
        // coverage erases the pixel, while source over leaves it unchanged. Red at alpha 0.5,
        // source over opaque white, gives 255, 128, 128, 255.
        double result = operation == CompositingOperation::copy
                            ? source[c] + destination * (1 - coverage)
                            : source[c] + destination * (1 - a);
        p[c] = byte(result);
    }
}

void Canvas::clipToMask(const Rect& rect, const Bitmap& mask) {
    std::size_t count = static_cast<std::size_t>(target_.width) * target_.height;
    // No clip yet counts as full coverage everywhere. Each mask then multiplies in, so clips can
    // only narrow: two masks of 0.5 leave 0.25. An empty mask brings every pixel to 0.
    if (!clip_)
        clip_.emplace(count, 1.0f);
    double heightInPoints = target_.height / scale_;
    for (int row = 0; row < target_.height; ++row)
        for (int column = 0; column < target_.width; ++column) {
            std::size_t index = static_cast<std::size_t>(row) * target_.width + column;
            // The pixel's centre in points, y flipped: in a bitmap 20 pixels high at scale 2, row
            // 0 lies at 10 - 0.25 = 9.75.
            double x = (column + 0.5) / scale_, y = heightInPoints - (row + 0.5) / scale_;
            double coverage = 0;
            if (mask.width > 0 && mask.height > 0 && rect.contains({x, y})) {
                double u = (x - rect.minX()) / rect.width * mask.width;
                double v = (rect.maxY() - y) / rect.height * mask.height;
                coverage = sample(mask, u, v, 3);
            }
            (*clip_)[index] = static_cast<float>((*clip_)[index] * coverage);
        }
}

void Canvas::fillRect(const Rect& rect, Color color, CompositingOperation operation) {
    double heightInPoints = target_.height / scale_;
    double left = rect.minX() * scale_, right = rect.maxX() * scale_;
    double top = (heightInPoints - rect.maxY()) * scale_;
    double bottom = (heightInPoints - rect.minY()) * scale_;
    int firstRow = std::max(0, static_cast<int>(std::floor(top)));
    int lastRow = std::min(target_.height - 1, static_cast<int>(std::ceil(bottom)));
    int firstColumn = std::max(0, static_cast<int>(std::floor(left)));
    int lastColumn = std::min(target_.width - 1, static_cast<int>(std::ceil(right)));
    for (int row = firstRow; row <= lastRow; ++row) {
        double vertical = overlap(row, top, bottom);
        if (vertical <= 0)
            continue;
        for (int column = firstColumn; column <= lastColumn; ++column) {
            double coverage = vertical * overlap(column, left, right);
            blend(static_cast<std::size_t>(row) * target_.width + column, color, coverage,
                  operation);
        }
    }
}

// Scanline fill by the non-zero winding rule. Four sample lines cut each pixel row; along a line
// the horizontal coverage is exact, and each line adds at most a quarter to a pixel.
void Canvas::fillPath(const Path& path, Color color, CompositingOperation operation) {
    constexpr int subRows = 4;
    double heightInPoints = target_.height / scale_;
    struct Edge {
        double x0, y0, x1, y1;
        int winding;
    };
    std::vector<Edge> edges;
    for (auto& polygon : path.polygons())
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            Point a = polygon[i], b = polygon[(i + 1) % polygon.size()];
            double ax = a.x * scale_, ay = (heightInPoints - a.y) * scale_;
            double bx = b.x * scale_, by = (heightInPoints - b.y) * scale_;
            // Horizontal edges are dropped: no sample line needs them, and the crossing formula
            // divides by the height difference.
            if (ay != by)
                edges.push_back({ax, ay, bx, by, by > ay ? 1 : -1});
        }
    std::vector<double> coverage(static_cast<std::size_t>(target_.width));
    std::vector<std::pair<double, int>> crossings;
    for (int row = 0; row < target_.height; ++row) {
        std::fill(coverage.begin(), coverage.end(), 0.0);
        bool touched = false;
        for (int sub = 0; sub < subRows; ++sub) {
            double y = row + (sub + 0.5) / subRows;
            crossings.clear();
            // The smaller y counts and the larger does not, so a path passing through a vertex on
            // the sample line crosses once, not twice.
            for (auto& e : edges)
                if ((y >= std::min(e.y0, e.y1)) && (y < std::max(e.y0, e.y1)))
                    crossings.emplace_back(e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0),
                                           e.winding);
            std::sort(crossings.begin(), crossings.end());
            int winding = 0;
            for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
                // Nested outlines running the same way sum to 1, 2, 1, 0 and fill solid; running
                // opposite ways they sum to 1, 0, 1, 0 and leave a hole.
                winding += crossings[i].second;
                if (winding == 0)
                    continue;
                double from = std::max(0.0, crossings[i].first);
                double to = std::min<double>(target_.width, crossings[i + 1].first);
                for (int column = static_cast<int>(std::floor(from));
                     column < target_.width && column < to; ++column) {
                    coverage[column] += overlap(column, from, to) / subRows;
                    touched = true;
                }
            }
        }
        if (!touched)
            continue;
        for (int column = 0; column < target_.width; ++column)
            if (coverage[column] > 0)
                blend(static_cast<std::size_t>(row) * target_.width + column, color,
                      std::min(1.0, coverage[column]), operation);
    }
}

void Canvas::drawImage(const Rect& rect, const Bitmap& image) {
    if (image.width <= 0 || image.height <= 0 || rect.isEmpty())
        return;
    double heightInPoints = target_.height / scale_;
    for (int row = 0; row < target_.height; ++row)
        for (int column = 0; column < target_.width; ++column) {
            double x = (column + 0.5) / scale_, y = heightInPoints - (row + 0.5) / scale_;
            if (!rect.contains({x, y}))
                continue;
            double u = (x - rect.minX()) / rect.width * image.width;
            double v = (rect.maxY() - y) / rect.height * image.height;
            std::size_t index = static_cast<std::size_t>(row) * target_.width + column;
            double a = sample(image, u, v, 3) * clipAt(index);
            if (a <= 0)
                continue;
            std::uint8_t* p = target_.pixels.data() + index * 4;
            // The image's channels are already premultiplied, so they are scaled by the clip
            // alone. With a sampled alpha of 0.5 and a clip of 0.5, a is 0.25 and the pixel keeps
            // 0.75 of what it held.
            double clipShare = clipAt(index);
            for (int c = 0; c < 4; ++c)
                p[c] = byte(sample(image, u, v, c) * clipShare + channel(p[c]) * (1 - a));
        }
}

namespace {
thread_local GraphicsContext* currentContext = nullptr;
}

GraphicsContext* GraphicsContext::current() {
    return currentContext;
}

// Holds plain pointers: the context must outlive the scope, and nested scopes must end in reverse
// order for previous_ to restore the right one.
GraphicsContext::Scope::Scope(GraphicsContext& context) : previous_(currentContext) {
    currentContext = &context;
}

GraphicsContext::Scope::~Scope() {
    currentContext = previous_;
}

} // namespace platform
