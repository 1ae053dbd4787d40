#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// A shortcut as this desktop writes it: "Ctrl+", "Alt+", "Shift+", "Super+" for the modifiers of
// the mask (event_modifier bits: Control, Option, Shift, Command) in that order, then the key's
// name. Everything the user reads about a shortcut goes through here.
std::string shortcutText(std::uint64_t modifierMask, std::string_view keyName);

// The name of a key-equivalent character: "Esc", "Return", "Tab", "Space", "Backspace", "F1" to
// "F15" for the function-key characters, the arrows and editing keys by name, any other character
// in upper case (invalid UTF-8 and control characters show as replacement characters and spaces).
std::string keyEquivalentName(std::string_view keyEquivalent);

// A menu row's key equivalent with its modifier mask, as shortcutText writes it; empty without a
// key.
std::string keyEquivalentText(std::string_view keyEquivalent, std::uint64_t modifierMask);

} // namespace platform
