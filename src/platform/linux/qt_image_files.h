#pragma once

#include <optional>

#include "platform/ui/image_files.h"

class QImage;

namespace platform::linux_desktop {

// Pictures read by QImage.
class QtImageFiles : public ImageFiles {
public:
    std::optional<Image> imageWithContentsOfFile(const std::filesystem::path& file) override;
};

// The image's pixels as a QImage; a null QImage when it has none.
QImage toQImage(const Image& image);

} // namespace platform::linux_desktop
