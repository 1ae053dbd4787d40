#include <cstddef>
#include <cstdint>
#include <string>

#include "menu/shortcuts_provider.h"

// The Shortcuts tool's output, as every listing of the library would print it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string output(reinterpret_cast<const char*>(data), size);
    auto library = menu::ShortcutsProvider::listLibraryWith(
        [&](const std::vector<std::string>&)
            -> std::expected<std::string, menu::ShortcutsProvider::Failure> { return output; });
    (void)library.hash();
    return 0;
}
