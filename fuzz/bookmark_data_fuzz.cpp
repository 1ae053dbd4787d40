#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/files/bookmark.h"

// Bookmark data as a link's folder keeps it for the link: any bytes that read as a bookmark
// record an absolute path without a NUL byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto path = platform::bookmarkRecordedPath(std::span<const std::uint8_t>(data, size));
    if (path && (!path->starts_with('/') || path->find('\0') != std::string::npos))
        std::abort();
    return 0;
}
