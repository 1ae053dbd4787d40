/*
 * Reads the model name from the firmware's product name file and trims it before decoding.
 */
#include "platform/session/hardware_model.h"

#include "platform/files/file_contents.h"
#include "platform/files/system_paths.h"
#include "platform/text/text.h"

namespace platform {

std::optional<std::string> hardwareModel() {
    auto contents = readSmallRegularFile(systemPath("/sys/class/dmi/id/product_name"), 4096);
    if (!contents)
        return std::nullopt;
    std::string bytes = contents->substr(0, contents->find('\0'));
    // Removes all trailing line ends, so a file holding just "\n" counts as empty.
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r'))
        bytes.pop_back();
    if (bytes.empty())
        return std::nullopt;
    return text::lossyUtf8(bytes);
}

} // namespace platform
