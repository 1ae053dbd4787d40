#include "platform/linux/key_positions.h"

#include <array>

namespace platform::linux_desktop {

namespace {

// Index: virtual key code; value: evdev code, 0 where a PC keyboard has no such key. The ISO
// key beside the left Shift is 10, the key left of 1 is 50, as on a PC keyboard.
constexpr std::array<std::uint16_t, 128> evdevCodes = {
    30,  31,  32,  33,  35,  34,  44,  45,
    46,  47, // 0-9: a s d f h g z x c v
    86,  48,  16,  17,  18,  19,  21,  20,
    2,   3, // 10-19: iso b q w e r y t 1 2
    4,   5,   7,   6,   13,  10,  8,   12,
    9,   11, // 20-29: 3 4 6 5 = 9 7 - 8 0
    27,  24,  22,  26,  23,  25,  28,  38,
    36,  40, // 30-39: ] o u [ i p return l j '
    37,  39,  43,  51,  53,  49,  50,  52,
    15,  57, // 40-49: k ; \ , / n m . tab space
    41,  14,  0,   1,   126, 125, 42,  58,
    56,  29, // 50-59: ` delete - esc rcmd cmd shift caps opt ctrl
    54,  100, 97,  0,   187, 83,  0,   55,
    0,   78, // 60-69: rshift ropt rctrl fn f17 kp. - kp* - kp+
    0,   69,  115, 114, 113, 98,  96,  0,
    74,  188, // 70-79: - clear volup voldown mute kp/ kpenter - kp- f18
    189, 117, 82,  79,  80,  81,  75,  76,
    77,  71, // 80-89: f19 kp= kp0 kp1 kp2 kp3 kp4 kp5 kp6 kp7
    190, 72,  73,  124, 89,  95,  63,  64,
    65,  61, // 90-99: f20 kp8 kp9 yen ro kpcomma f5 f6 f7 f3
    66,  67,  123, 87,  122, 183, 186, 184,
    0,   68, // 100-109: f8 f9 eisu f11 kana f13 f16 f14 - f10
    127, 88,  0,   185, 110, 102, 104, 111,
    62,  107,                             // 110-119: menu f12 - f15 help home pgup del f4 end
    60,  109, 59,  105, 106, 108, 103, 0, // 120-127: f2 pgdn f1 left right down up -
};

} // namespace

std::optional<std::uint16_t> evdevCodeForVirtualKey(std::uint16_t keyCode) {
    if (keyCode >= evdevCodes.size() || evdevCodes[keyCode] == 0)
        return std::nullopt;
    return evdevCodes[keyCode];
}

std::optional<std::uint16_t> virtualKeyForEvdevCode(std::uint16_t evdevCode) {
    if (evdevCode == 0)
        return std::nullopt;
    for (std::uint16_t keyCode = 0; keyCode < evdevCodes.size(); ++keyCode)
        if (evdevCodes[keyCode] == evdevCode)
            return keyCode;
    return std::nullopt;
}

std::optional<std::uint8_t> xKeyCodeForVirtualKey(std::uint16_t keyCode) {
    auto evdev = evdevCodeForVirtualKey(keyCode);
    if (!evdev || *evdev + 8 > 255)
        return std::nullopt;
    return static_cast<std::uint8_t>(*evdev + 8);
}

} // namespace platform::linux_desktop
