#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/text/url.h"

namespace platform {

// The bytes of a file. Fails with the Cocoa file-reading errors (no such file, no permission,
// unknown), with the POSIX error as the description.
std::expected<std::vector<std::uint8_t>, Failure> readFileContents(const Url& fileURL);

// The bytes of a regular file (links followed) of at most maxBytes; none for anything else (a
// folder, a device, a pipe, a larger file) and when it cannot be read. Never waits on a pipe.
std::optional<std::string> readSmallRegularFile(const std::string& path, std::size_t maxBytes);

} // namespace platform
