/*
 * Works out the label and shortcut text that a menu row shows, cleaning both halves of a split
 * title, and doubles ampersands for mnemonic toolkits.
 */
#include "platform/ui/menu_title.h"

#include "platform/input/shortcut_text.h"
#include "platform/text/text.h"
#include "platform/ui/menu.h"

namespace platform {

namespace {

std::string shownText(std::string_view text) {
    std::string valid = text::lossyUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (char c : valid) {
        auto u = static_cast<unsigned char>(c);
        // Testing single bytes is enough: in UTF-8 the bytes of a multibyte character are 0x80 or
        // above.
        out += (u < 0x20 || u == 0x7F) ? ' ' : c;
    }
    return out;
}

} // namespace

MenuTitleParts splitMenuTitle(std::string_view text, bool hasTabStop,
                              std::string_view keyEquivalent, std::uint64_t mask) {
    MenuTitleParts parts;
    // With a tab stop, "A\tB\tF5" gives the label "A B", its inner tab turned into a space, and
    // the shortcut "F5".
    auto tab = hasTabStop ? text.rfind('\t') : std::string_view::npos;
    if (tab != std::string_view::npos) {
        parts.label = shownText(text.substr(0, tab));
        parts.shortcut = shownText(text.substr(tab + 1));
    } else {
        parts.label = shownText(text);
    }
    // An empty hint, as in "Copy\t", also falls back to the key equivalent.
    if (parts.shortcut.empty())
        parts.shortcut = keyEquivalentText(keyEquivalent, mask);
    return parts;
}

MenuTitleParts menuTitleParts(const MenuRow& row) {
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
