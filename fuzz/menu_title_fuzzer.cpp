#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/input/event_modifiers.h"
#include "platform/text/text.h"
#include "platform/ui/menu_title.h"

// A row's text split into its label and its shortcut column, as the desktop's menus show it. The
// first byte chooses the tab stop and the modifier mask; the text runs to the first NUL, the key
// equivalent after it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    namespace modifier = platform::event_modifier;
    std::uint8_t choice = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    auto split = rest.find('\0');
    auto text = rest.substr(0, split);
    auto key = split == std::string_view::npos ? std::string_view() : rest.substr(split + 1);
    std::uint64_t mask =
        ((choice & 2) ? modifier::shift : 0) | ((choice & 4) ? modifier::control : 0) |
        ((choice & 8) ? modifier::option : 0) | ((choice & 16) ? modifier::command : 0);
    auto parts = platform::splitMenuTitle(text, choice & 1, key, mask);
    // What shows is valid text without control characters, so no tab of a title ever moves text
    // into the shortcut column.
    for (auto* shown : {&parts.label, &parts.shortcut}) {
        if (!platform::text::isValidUtf8(*shown))
            std::abort();
        for (char c : *shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                std::abort();
    }
    auto escaped = platform::escapedMnemonics(parts.label);
    std::size_t ampersands = 0;
    for (char c : parts.label)
        ampersands += c == '&';
    if (escaped.size() != parts.label.size() + ampersands)
        std::abort();
    return 0;
}
