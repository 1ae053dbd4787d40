/*
 * Feeds arbitrary bytes to the os-release parser and aborts unless each field it returns has a
 * non-empty key of ASCII letters, digits and underscores and a value in valid UTF-8.
 */
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/session/os_release.h"
#include "platform/text/text.h"

// An os-release file's fields, read as the software page's address is.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto fields =
        platform::parseOsRelease(std::string_view(reinterpret_cast<const char*>(data), size));
    for (auto& [key, value] : fields) {
        // Emptiness needs its own test: find_first_not_of returns npos for an empty key.
        if (key.empty() ||
            key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                  "0123456789_") != std::string::npos)
            std::abort();
        if (!platform::text::isValidUtf8(value))
            std::abort();
    }
    return 0;
}
