/*
 * Looks up a picture by name in the main bundle and passes its file to ImageFiles for reading.
 */
#include "platform/ui/image_files.h"

#include "platform/defaults/bundle.h"
#include "platform/system.h"

namespace platform {

std::optional<Image> imageNamed(std::string_view name) {
    auto file = mainBundle().urlForResource(name, "png");
    if (!file)
        return std::nullopt;
    return facility<ImageFiles>().imageWithContentsOfFile(*file);
}

} // namespace platform
