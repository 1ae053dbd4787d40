// Reads arbitrary bytes as a property list and decodes it as a stored menu. A menu that decodes
// must encode again and decode back equal.
#include <cstdlib>

#include "model/stored_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = platform::readPropertyList(std::span<const std::uint8_t>(data, size));
    if (!value)
        return 0;
    auto items = model::stored_menu::decodeMenu(*value);
    if (!items)
        return 0;
    auto stored = model::stored_menu::encodeMenu(*items);
    if (!stored)
        std::abort();
    auto again = model::stored_menu::decodeMenu(*stored);
    if (!again || *again != *items)
        std::abort();
    return 0;
}
