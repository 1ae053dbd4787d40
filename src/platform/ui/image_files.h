#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/ui/image.h"

namespace platform {

// Reads pictures from files (PNG). Main thread.
class ImageFiles {
public:
    virtual ~ImageFiles() = default;
    // None when the file is missing or holds no picture the system reads.
    virtual std::optional<Image> imageWithContentsOfFile(const std::filesystem::path& file) = 0;
};

// The main bundle's picture "<name>.png"; none when it has none.
std::optional<Image> imageNamed(std::string_view name);

} // namespace platform
