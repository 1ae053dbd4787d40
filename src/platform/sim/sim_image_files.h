#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "platform/ui/image_files.h"

namespace platform::sim {

// Pictures without a decoder: an image the test registered for a file is read as given; any
// other PNG file gives a clear image of the size its header names, one pixel to a point.
class SimImageFiles : public ImageFiles {
public:
    std::optional<Image> imageWithContentsOfFile(const std::filesystem::path& file) override;

    std::map<std::filesystem::path, Image> images;
    std::vector<std::filesystem::path> reads;
};

} // namespace platform::sim
