// Reads arbitrary bytes as a mount table. The mount found for a path must be one of the table's
// entries and must hold the path.
#include <cstdlib>
#include <string_view>

#include "platform/files/file_resources.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto mounts = platform::parseMountInfo(text);
    for (std::string_view path : {"/", "/media/u/disk/Tool/bin", "/snap/x"}) {
        const auto* mount = platform::mountHolding(mounts, path);
        if (!mount)
            continue;
        bool listed = false;
        for (const auto& entry : mounts)
            listed = listed || (entry.mountPoint == mount->mountPoint &&
                                entry.source == mount->source && entry.type == mount->type);
        if (!listed || !path.starts_with(mount->mountPoint == "/" ? "/" : mount->mountPoint))
            std::abort();
    }
    return 0;
}
