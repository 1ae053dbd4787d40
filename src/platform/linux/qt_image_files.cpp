/*
 * Loads a picture file through QImage at one pixel to a point, or gives nothing when Qt cannot
 * read it.
 */
#include "platform/linux/qt_image_files.h"

#include <QImage>

#include "platform/linux/qt_images.h"

namespace platform::linux_desktop {

std::optional<Image> QtImageFiles::imageWithContentsOfFile(const std::filesystem::path& file) {
    QImage read(QString::fromStdString(file.string()));
    if (read.isNull())
        return std::nullopt;
    return imageFromQImage(read, 1);
}

} // namespace platform::linux_desktop
