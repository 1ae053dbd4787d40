#include "platform/input/shortcut_text.h"

#include <array>
#include <optional>
#include <utility>

#include "platform/input/event_modifiers.h"
#include "platform/text/text.h"

namespace platform {

namespace {

// Keys that type no character of their own, by the character a menu key equivalent uses for them.
constexpr std::array<std::pair<char32_t, std::string_view>, 15> namedCharacters{{
    {0x08, "Backspace"},
    {0x09, "Tab"},
    {0x0D, "Return"},
    {0x1B, "Esc"},
    {0x20, "Space"},
    {0x7F, "Backspace"},
    {0xF700, "Up"},
    {0xF701, "Down"},
    {0xF702, "Left"},
    {0xF703, "Right"},
    {0xF728, "Delete"},
    {0xF729, "Home"},
    {0xF72B, "End"},
    {0xF72C, "Page Up"},
    {0xF72D, "Page Down"},
}};
constexpr char32_t firstFunctionKey = 0xF704;
constexpr char32_t lastFunctionKey = 0xF712;

// The single code point of valid UTF-8 text, or none when the text holds more or fewer.
std::optional<char32_t> soleCodePoint(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (length != text.size())
        return std::nullopt;
    if (length == 1)
        return lead;
    char32_t c = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    return c;
}

std::string withoutControlCharacters(std::string text) {
    for (auto& c : text) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F)
            c = ' ';
    }
    return text;
}

} // namespace

std::string shortcutText(std::uint64_t modifierMask, std::string_view keyName) {
    std::string out;
    if (modifierMask & event_modifier::control)
        out += "Ctrl+";
    if (modifierMask & event_modifier::option)
        out += "Alt+";
    if (modifierMask & event_modifier::shift)
        out += "Shift+";
    if (modifierMask & event_modifier::command)
        out += "Super+";
    out += keyName;
    return out;
}

std::string keyEquivalentName(std::string_view keyEquivalent) {
    std::string valid = text::lossyUtf8(keyEquivalent);
    if (auto c = soleCodePoint(valid)) {
        for (auto [character, name] : namedCharacters)
            if (*c == character)
                return std::string(name);
        if (*c >= firstFunctionKey && *c <= lastFunctionKey)
            return "F" + std::to_string(*c - firstFunctionKey + 1);
    }
    return withoutControlCharacters(text::upper(valid));
}

std::string keyEquivalentText(std::string_view keyEquivalent, std::uint64_t modifierMask) {
    if (keyEquivalent.empty())
        return {};
    return shortcutText(modifierMask, keyEquivalentName(keyEquivalent));
}

} // namespace platform
