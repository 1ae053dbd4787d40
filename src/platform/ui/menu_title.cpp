/*
 * Turns a menu row's title and key equivalent into the two strings a menu shows, a label and a
 * shortcut column. menuTitleParts reads the row and passes its values to splitMenuTitle, which
 * prefers a hint written after a tab and falls back on keyEquivalentGlyphs. Labels, hints and
 * ordinary keys go through shownText, so they come out as valid UTF-8 without control characters.
 */
#include "platform/ui/menu_title.h"

#include "platform/input/event_modifiers.h"
#include "platform/text/text.h"
#include "platform/ui/menu.h"

namespace platform {

namespace {

// The code point at the start of valid UTF-8 text, and its length.
char32_t firstCodePoint(std::string_view text, std::size_t& length) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    // The lead byte gives the length, and the mask keeps its payload bits: 0xE2 means 3 bytes, and
    // 0x3F >> 2 is 0x0F, which leaves 2.
    length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    char32_t c = lead & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length && i < text.size(); ++i)
        c = (c << 6) | (byte(i) & 0x3F);
    return c;
}

std::string shownText(std::string_view text) {
    // The repair comes first, so that bytes of 0x80 and above belong to whole multi-byte
    // characters, which the loop copies unchanged.
    std::string valid = text::lossyUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (char c : valid) {
        auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? ' ' : c;
    }
    return out;
}

} // namespace

std::string keyEquivalentGlyphs(std::string_view keyEquivalent, std::uint64_t mask) {
    if (keyEquivalent.empty())
        return {};
    std::string glyphs;
    if (mask & event_modifier::control)
        glyphs += "⌃";
    if (mask & event_modifier::option)
        glyphs += "⌥";
    if (mask & event_modifier::shift)
        glyphs += "⇧";
    if (mask & event_modifier::command)
        glyphs += "⌘";
    std::string valid = text::lossyUtf8(keyEquivalent);
    std::size_t length = 0;
    char32_t key = firstCodePoint(valid, length);
    // The length test keeps the special cases to a key of exactly one character. 0xF704 gives F1,
    // and 0xF712, 14 further on, gives F15.
    if (length == valid.size() && key == 0x1B)
        glyphs += "⎋";
    else if (length == valid.size() && key >= 0xF704 && key <= 0xF712)
        glyphs += "F" + std::to_string(key - 0xF704 + 1);
    else
        glyphs += shownText(text::upper(valid));
    return glyphs;
}

MenuTitleParts splitMenuTitle(std::string_view text, bool hasTabStop,
                              std::string_view keyEquivalent, std::uint64_t mask) {
    MenuTitleParts parts;
    // Splitting at the last tab turns "A\tB\tC" into the label "A B" and the hint "C".
    auto tab = hasTabStop ? text.rfind('\t') : std::string_view::npos;
    if (tab != std::string_view::npos) {
        parts.label = shownText(text.substr(0, tab));
        parts.shortcut = shownText(text.substr(tab + 1));
    } else {
        parts.label = shownText(text);
    }
    // A title that ends in its tab has an empty hint, so it also gets the key's glyphs.
    if (parts.shortcut.empty())
        parts.shortcut = keyEquivalentGlyphs(keyEquivalent, mask);
    return parts;
}

MenuTitleParts menuTitleParts(const MenuRow& row) {
    // Tests whether a tab stop is present, not its value, so one at position 0 counts.
    bool hasTabStop = row.attributedTitle() && row.attributedTitle()->rightTabStop;
    return splitMenuTitle(row.displayedText(), hasTabStop, row.keyEquivalent(),
                          row.keyEquivalentModifierMask());
}

std::string escapedMnemonics(std::string_view label) {
    std::string out;
    out.reserve(label.size());
    for (char c : label) {
        out += c;
        if (c == '&')
            out += '&';
    }
    return out;
}

} // namespace platform
