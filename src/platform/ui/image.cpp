/*
 * Builds images from drawing code, from ready pixels or from symbol outline files, and turns them
 * back into pixels. A bitmap image keeps its pixels whatever size it is given, while a symbol
 * keeps its outline and is filled anew by cgImage at its current size. The function resized starts
 * from cgImage and maps each target pixel back to a source pixel through capped. Copies of an
 * image share the bitmap or outline, which stay constant.
 */
#include "platform/ui/image.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/desktop/screens.h"
#include "platform/system.h"

namespace platform {

namespace {
constexpr double defaultSymbolPointSize = 13;
}

// Runs the handler once, before returning. The inner block ends the scope, so the previous context
// is current again before the image is put together. Part pixels round up: 10.3 points at scale 1
// give 11 pixels.
Image Image::withDrawingHandler(Size size, const std::function<void()>& handler) {
    double scale = screens().backingScaleFactor();
    auto bitmap = std::make_shared<Bitmap>(static_cast<int>(std::ceil(size.width * scale)),
                                           static_cast<int>(std::ceil(size.height * scale)));
    {
        Canvas canvas(*bitmap, scale);
        GraphicsContext context(&canvas);
        GraphicsContext::Scope scope(context);
        handler();
    }
    Image image;
    image.size_ = size;
    image.bitmap_ = std::move(bitmap);
    image.bitmapScale_ = scale;
    return image;
}

Image Image::withBitmap(Bitmap bitmap, double scale) {
    Image image;
    if (scale <= 0)
        scale = 1;
    image.size_ = {bitmap.width / scale, bitmap.height / scale};
    image.bitmap_ = std::make_shared<const Bitmap>(std::move(bitmap));
    image.bitmapScale_ = scale;
    return image;
}

std::optional<Image>
Image::withSymbolConfiguration(const SymbolConfiguration& configuration) const {
    if (!outline_ || configuration.pointSize <= 0)
        return std::nullopt;
    Image image = *this;
    // The point size is the height, and the width follows the view box: a box of 24 by 12 at size
    // 10 gives 20 by 10.
    image.size_ = {configuration.pointSize * viewBox_.width / viewBox_.height,
                   configuration.pointSize};
    return image;
}

std::optional<Bitmap> Image::cgImage() const {
    if (bitmap_)
        return *bitmap_;
    if (!outline_)
        return std::nullopt;
    double scale = screens().backingScaleFactor();
    Bitmap bitmap(static_cast<int>(std::ceil(size_.width * scale)),
                  static_cast<int>(std::ceil(size_.height * scale)));
    // The outline's units to points, y flipped to point upward.
    double unit = size_.height / viewBox_.height;
    Path path;
    for (auto& polygon : outline_->polygons()) {
        bool first = true;
        for (auto p : polygon) {
            // For a box 20 units high drawn 10 points high, unit is 0.5, and the outline's top, y
            // = 0, lands at 10.
            Point q{p.x * unit, size_.height - p.y * unit};
            if (first)
                path.moveTo(q);
            else
                path.lineTo(q);
            first = false;
        }
        path.closePath();
    }
    Canvas canvas(bitmap, scale);
    canvas.fillPath(path, Color::black());
    return bitmap;
}

namespace {
// Maps a coordinate of the drawn size to one of the image, keeping the caps at both ends.
double capped(double x, double target, double source, double before, double after,
              ImageResizingMode mode) {
    // Take target 30, source 10 and caps of 3. Then 2 stays 2, and 28 becomes 10 - 2 = 8. For 15
    // the offset is 12 in a middle of 4: tiling gives 3 + 0 = 3, stretching 3 + 12 * 4 / 24 = 5.
    // If the caps overlap in the target, the leading one wins.
    if (x < before)
        return x;
    if (x >= target - after)
        return source - (target - x);
    double middleSource = source - before - after;
    double middleTarget = target - before - after;
    if (middleSource <= 0 || middleTarget <= 0)
        return before;
    double offset = x - before;
    return before + (mode == ImageResizingMode::tile ? std::fmod(offset, middleSource)
                                                     : offset * middleSource / middleTarget);
}
} // namespace

Bitmap Image::resized(Size size, double scale) const {
    Bitmap result(static_cast<int>(std::lround(size.width * scale)),
                  static_cast<int>(std::lround(size.height * scale)));
    auto source = cgImage();
    if (!source || source->width == 0 || source->height == 0 || size_.width <= 0 ||
        size_.height <= 0)
        return result;
    // Pixels per point are taken from the current size, because setSize leaves the pixels alone:
    // 40 pixels shown 20 points wide give a factor of 2.
    double sourceScaleX = source->width / size_.width, sourceScaleY = source->height / size_.height;
    for (int row = 0; row < result.height; ++row) {
        double y = capped((row + 0.5) / scale, size.height, size_.height, capInsets_.top,
                          capInsets_.bottom, resizingMode_);
        int sourceRow = std::clamp(static_cast<int>(y * sourceScaleY), 0, source->height - 1);
        for (int column = 0; column < result.width; ++column) {
            double x = capped((column + 0.5) / scale, size.width, size_.width, capInsets_.left,
                              capInsets_.right, resizingMode_);
            int sourceColumn = std::clamp(static_cast<int>(x * sourceScaleX), 0, source->width - 1);
            std::copy_n(source->pixel(sourceColumn, sourceRow), 4, result.pixel(column, row));
        }
    }
    return result;
}

SymbolImages::SymbolImages(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::optional<Image> SymbolImages::named(std::string_view name) {
    if (auto it = loaded_.find(name); it != loaded_.end())
        return it->second;
    // The empty slot goes in before any reading, so each early return below also records the
    // failure, and a later call with that name returns none without opening the file again.
    auto& slot = loaded_[std::string(name)];
    slot.reset();
    if (name.empty() || name.find('/') != std::string_view::npos || name.starts_with("."))
        return slot;
    std::ifstream in(folder_ / (std::string(name) + ".path"));
    if (!in)
        return slot;
    std::string word;
    Size box;
    auto path = std::make_shared<Path>();
    auto point = [&in]() -> std::optional<Point> {
        Point p;
        if (!(in >> p.x >> p.y))
            return std::nullopt;
        return p;
    };
    while (in >> word) {
        if (word.starts_with("#")) {
            // Drops the rest of the line; the next read overwrites word.
            std::getline(in, word);
        } else if (word == "viewbox") {
            if (!(in >> box.width >> box.height))
                return slot;
        } else if (word == "M" || word == "L") {
            auto p = point();
            if (!p)
                return slot;
            word == "M" ? path->moveTo(*p) : path->lineTo(*p);
        } else if (word == "C") {
            // The three declarators are evaluated from left to right, so the points are read in
            // file order.
            auto a = point(), b = point(), c = point();
            if (!a || !b || !c)
                return slot;
            path->curveTo(*a, *b, *c);
        } else if (word == "Z") {
            path->closePath();
        } else {
            return slot;
        }
    }
    // The box may stand anywhere in the file, so it is checked at the end. Its height must be
    // positive because the size here and the unit in cgImage divide by it.
    if (box.width <= 0 || box.height <= 0 || path->polygons().empty())
        return slot;
    Image image;
    image.outline_ = std::move(path);
    image.viewBox_ = box;
    image.size_ = {defaultSymbolPointSize * box.width / box.height, defaultSymbolPointSize};
    slot = std::move(image);
    return slot;
}

std::optional<Image> systemSymbolImage(std::string_view name) {
    return facility<SymbolImages>().named(name);
}

} // namespace platform
