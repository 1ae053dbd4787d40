#include "platform/linux/qt_image_files.h"

#include <QImage>
#include <cstring>

namespace platform::linux_desktop {

std::optional<Image> QtImageFiles::imageWithContentsOfFile(const std::filesystem::path& file) {
    QImage read(QString::fromStdString(file.string()));
    if (read.isNull())
        return std::nullopt;
    auto pixels = read.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    Bitmap bitmap(pixels.width(), pixels.height());
    for (int row = 0; row < pixels.height(); ++row)
        std::memcpy(bitmap.pixel(0, row), pixels.constScanLine(row),
                    static_cast<std::size_t>(pixels.width()) * 4);
    return Image::withBitmap(std::move(bitmap), 1);
}

QImage toQImage(const Image& image) {
    auto bitmap = image.cgImage();
    if (!bitmap || bitmap->width <= 0 || bitmap->height <= 0)
        return {};
    QImage converted(bitmap->width, bitmap->height, QImage::Format_RGBA8888_Premultiplied);
    for (int row = 0; row < bitmap->height; ++row)
        std::memcpy(converted.scanLine(row), bitmap->pixel(0, row),
                    static_cast<std::size_t>(bitmap->width) * 4);
    return converted;
}

} // namespace platform::linux_desktop
