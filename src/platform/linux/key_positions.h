#pragma once

#include <cstdint>
#include <optional>

namespace platform::linux_desktop {

// The evdev code of the key at the position of a virtual key code (0-127) on a PC keyboard;
// none for positions a PC keyboard does not have.
std::optional<std::uint16_t> evdevCodeForVirtualKey(std::uint16_t keyCode);

// The virtual key code of the key with that evdev code; none for keys without a position here.
std::optional<std::uint16_t> virtualKeyForEvdevCode(std::uint16_t evdevCode);

// The X key code of that key on a server with evdev key codes (evdev code + 8).
std::optional<std::uint8_t> xKeyCodeForVirtualKey(std::uint16_t keyCode);

} // namespace platform::linux_desktop
