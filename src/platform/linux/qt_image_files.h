#pragma once

#include <optional>

#include "platform/ui/image_files.h"

namespace platform::linux_desktop {

// Pictures read by QImage.
class QtImageFiles : public ImageFiles {
public:
    std::optional<Image> imageWithContentsOfFile(const std::filesystem::path& file) override;
};

} // namespace platform::linux_desktop
