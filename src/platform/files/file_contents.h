#pragma once

#include <cstdint>
#include <expected>
#include <vector>

#include "platform/failure.h"
#include "platform/text/url.h"

namespace platform {

// The bytes of a file. Fails with the Cocoa file-reading errors (no such file, no permission,
// unknown), with the POSIX error as the description.
std::expected<std::vector<std::uint8_t>, Failure> readFileContents(const Url& fileURL);

} // namespace platform
