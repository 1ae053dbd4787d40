#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/text/text.h"

namespace platform {
class KeyLayout;
}

namespace model {

// Characters (one user-perceived character each, compared as Unicode text) to the virtual key
// code that types them.
using KeyCodeTable =
    std::unordered_map<std::string, std::uint16_t, platform::text::Hash, platform::text::Equal>;

// Posted on the default notification centre after the keyboard layout changed.
inline const std::string keyboardLayoutChangedName = "PomodeckRevela.keyboardLayoutChanged";

// The virtual key code that types the character unshifted on the current layout; an upper-case
// letter finds the key of its lower-case form.
std::optional<std::uint16_t> keyCodeForCharacter(std::string_view character);

// The cached table of the current layout; none until a lookup builds it and after a change.
const std::optional<KeyCodeTable>& keyCodeTable();

// The table of the current layout, built anew; empty without a layout or key data.
KeyCodeTable currentKeyCodeTable();

// Adds what keys 0 to 127 type unshifted; the lowest key wins, whitespace is left out.
void fillKeyCodeTable(const platform::KeyLayout& layout, KeyCodeTable& table);

// Starts following the selected input source; does nothing when already following it.
void observeInputSourceChanges();

// Drops the cached table and posts keyboardLayoutChangedName.
void keyboardLayoutDidChange();

} // namespace model
