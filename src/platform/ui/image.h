#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "platform/ui/graphics.h"

namespace platform {

enum class FontWeight { regular };

struct SymbolConfiguration {
    double pointSize = 0;
    FontWeight weight = FontWeight::regular;
};

enum class ImageResizingMode { tile = 0, stretch = 1 };

// An image of a size in points: a drawn bitmap or a symbol outline. Cap insets say which edges
// keep their shape when the image is drawn at another size; the middle tiles or stretches.
class Image {
public:
    // An image drawn now by the handler into the current graphics context, at the first
    // screen's scale.
    static Image withDrawingHandler(Size size, const std::function<void()>& handler);
    // An image holding the bitmap, whose pixels are scale to a point.
    static Image withBitmap(Bitmap bitmap, double scale);

    Size size() const { return size_; }
    // The size at which the image is drawn; the pixels stay as they are.
    void setSize(Size size) { size_ = size; }
    // The pixels of a bitmap image and their scale; null for a symbol.
    const std::shared_ptr<const Bitmap>& bitmap() const { return bitmap_; }
    double bitmapScale() const { return bitmapScale_; }
    bool isSymbol() const { return outline_ != nullptr; }
    // What assistive technology reads for the image.
    const std::string& accessibilityDescription() const { return accessibilityDescription_; }
    void setAccessibilityDescription(std::string text) {
        accessibilityDescription_ = std::move(text);
    }
    EdgeInsets capInsets() const { return capInsets_; }
    void setCapInsets(EdgeInsets insets) { capInsets_ = insets; }
    ImageResizingMode resizingMode() const { return resizingMode_; }
    void setResizingMode(ImageResizingMode mode) { resizingMode_ = mode; }

    // A symbol drawn at the configuration's point size; none when this is no symbol.
    std::optional<Image> withSymbolConfiguration(const SymbolConfiguration& configuration) const;
    // The image's pixels for a rectangle of its own size, at the first screen's scale.
    std::optional<Bitmap> cgImage() const;
    // The pixels of the image drawn at the given size, cap insets kept, for a canvas scale.
    Bitmap resized(Size size, double scale) const;

private:
    friend class SymbolImages;
    Size size_;
    EdgeInsets capInsets_;
    ImageResizingMode resizingMode_ = ImageResizingMode::tile;
    std::string accessibilityDescription_;
    std::shared_ptr<const Bitmap> bitmap_;
    double bitmapScale_ = 1;
    // A symbol: its outline in a box of viewBox units, y downward.
    std::shared_ptr<const Path> outline_;
    Size viewBox_;
};

// The system's symbol images, read from outline files "NAME.path" in a folder. An outline file
// holds "viewbox W H" and then M, L, C and Z commands with absolute coordinates, y downward;
// lines starting with "#" are comments.
class SymbolImages {
public:
    explicit SymbolImages(std::filesystem::path folder);
    std::optional<Image> named(std::string_view name);

private:
    std::filesystem::path folder_;
    std::map<std::string, std::optional<Image>, std::less<>> loaded_;
};

// The symbol image of that name, at its default size; none when the system has no such symbol.
std::optional<Image> systemSymbolImage(std::string_view name);

} // namespace platform
