/*
 * Copies pixels between Qt's images and the layer's bitmaps, in both directions as premultiplied
 * RGBA of four bytes a pixel. An image without pixels becomes a null QImage, which toQIcon turns
 * into an empty icon.
 */
#include "platform/linux/qt_images.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstring>

#include "platform/desktop/screens.h"

namespace platform::linux_desktop {

Image imageFromQImage(const QImage& image, double scale) {
    QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    Bitmap bitmap(pixels.width(), pixels.height());
    auto rowBytes = static_cast<std::size_t>(pixels.width()) * 4;
    // The QImage has its own row stride, so the rows are copied one by one; a width of 10 copies
    // 40 bytes each.
    for (int row = 0; row < pixels.height(); ++row)
        std::memcpy(bitmap.pixel(0, row), pixels.constScanLine(row), rowBytes);
    return Image::withBitmap(std::move(bitmap), scale);
}

QImage toQImage(const Image& image) {
    std::optional<Bitmap> drawn;
    const Bitmap* bitmap = image.bitmap().get();
    double scale = image.bitmapScale();
    if (!bitmap) {
        drawn = image.cgImage();
        if (!drawn)
            return {};
        // The pointer refers into drawn, which must therefore outlive the copy below.
        bitmap = &*drawn;
        scale = screens().backingScaleFactor();
    }
    if (bitmap->width <= 0 || bitmap->height <= 0)
        return {};
    QImage made(bitmap->width, bitmap->height, QImage::Format_RGBA8888_Premultiplied);
    auto rowBytes = static_cast<std::size_t>(bitmap->width) * 4;
    for (int row = 0; row < bitmap->height; ++row)
        std::memcpy(made.scanLine(row), bitmap->pixel(0, row), rowBytes);
    // With a ratio of 2, 32 pixels take up 16 points.
    made.setDevicePixelRatio(scale > 0 ? scale : 1);
    return made;
}

QIcon toQIcon(const Image& image) {
    auto made = toQImage(image);
    if (made.isNull())
        return {};
    return QIcon(QPixmap::fromImage(made));
}

} // namespace platform::linux_desktop
