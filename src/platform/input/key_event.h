#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/input/event_modifiers.h"

namespace platform {

// The virtual key code of the Escape key.
inline constexpr std::uint16_t escapeKeyCode = 53;

// One key press as a view receives it.
struct KeyEvent {
    // The key's virtual key code, by its position on the keyboard.
    std::uint16_t keyCode = 0;
    // event_modifier bits.
    std::uint64_t modifierFlags = 0;
    // What the key types with no modifier except Shift; none for a key that types nothing.
    std::optional<std::string> charactersIgnoringModifiers;

    friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// A press of the key on the current keyboard layout: its characters are what the layout types
// for it with Shift as the flags say (Num Lock as it stands); none without a layout.
KeyEvent keyDownEvent(std::uint16_t keyCode, std::uint64_t modifierFlags);

} // namespace platform
