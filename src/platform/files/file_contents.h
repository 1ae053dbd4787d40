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

// Why readRegularFile gave no bytes.
struct RegularFileRefusal {
    enum class Reason { missing, folder, notRegular, tooLarge, unreadable };
    Reason reason;
    // The POSIX error of a failed open or read (missing, unreadable).
    int error = 0;

    // Words for a log line: "is a folder", "is larger than 64 MiB", "could not be read (…)".
    std::string description(std::size_t maxBytes) const;
};

// The bytes of a regular file (links followed) of at most maxBytes; refused for anything else (a
// folder, a device, a pipe, a larger file) and when it cannot be read. Never waits on a pipe.
std::expected<std::string, RegularFileRefusal> readRegularFile(const std::string& path,
                                                               std::size_t maxBytes);
// The same, without the reason.
std::optional<std::string> readSmallRegularFile(const std::string& path, std::size_t maxBytes);

} // namespace platform
