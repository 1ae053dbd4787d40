#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

class MenuRow;

// What a menu row shows as text: its label, and what goes in the shortcut column at the right.
struct MenuTitleParts {
    std::string label;
    std::string shortcut;
    friend bool operator==(const MenuTitleParts&, const MenuTitleParts&) = default;
};

// The glyphs of a key equivalent with its modifier mask (event_modifier bits): ⌃ ⌥ ⇧ ⌘ in that
// order, then the key: a letter in upper case, ⎋ for Escape, F1 to F15 for the function-key
// characters. Empty without a key.
std::string keyEquivalentGlyphs(std::string_view keyEquivalent, std::uint64_t mask);

// Splits a row's text: with a tab stop, the text after its last tab is the shortcut column (a
// hint); otherwise the key equivalent's glyphs go there. Control characters in the label, and
// invalid UTF-8, show as spaces and replacement characters.
MenuTitleParts splitMenuTitle(std::string_view text, bool hasTabStop,
                              std::string_view keyEquivalent, std::uint64_t mask);
MenuTitleParts menuTitleParts(const MenuRow& row);

// The label for a toolkit that marks mnemonics with "&": every "&" doubled, so it shows as
// itself.
std::string escapedMnemonics(std::string_view label);

} // namespace platform
