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

// Splits a row's text: with a tab stop, the text after its last tab is the shortcut column (a
// hint); otherwise the key equivalent goes there, as keyEquivalentText writes it. Control
// characters in the label, and invalid UTF-8, show as spaces and replacement characters.
MenuTitleParts splitMenuTitle(std::string_view text, bool hasTabStop,
                              std::string_view keyEquivalent, std::uint64_t mask);
MenuTitleParts menuTitleParts(const MenuRow& row);

// The label for a toolkit that marks mnemonics with "&": every "&" doubled, so it shows as
// itself.
std::string escapedMnemonics(std::string_view label);

} // namespace platform
