/*
 * Checks that the mapping from virtual key codes to evdev codes can be inverted, by a round trip
 * over 0 to 127 and some fixed pairs.
 */
#include <gtest/gtest.h>

#include "platform/linux/key_positions.h"

using namespace platform::linux_desktop;

TEST(KeyPositions, EveryKeyIsFoundAgainFromItsEvdevCode) {
    int found = 0;
    for (std::uint16_t keyCode = 0; keyCode < 128; ++keyCode) {
        auto evdev = evdevCodeForVirtualKey(keyCode);
        if (!evdev)
            continue;
        EXPECT_EQ(virtualKeyForEvdevCode(*evdev), keyCode) << keyCode;
        ++found;
    }
    // Codes without an evdev code are skipped above, so without this bound an empty mapping would
    // pass.
    EXPECT_GT(found, 100);
    // Return and the keypad's Enter, Escape, F5 and the keypad's 1.
    EXPECT_EQ(virtualKeyForEvdevCode(28), 36);
    EXPECT_EQ(virtualKeyForEvdevCode(96), 76);
    EXPECT_EQ(virtualKeyForEvdevCode(1), 53);
    EXPECT_EQ(virtualKeyForEvdevCode(63), 96);
    EXPECT_EQ(virtualKeyForEvdevCode(79), 83);
    EXPECT_FALSE(virtualKeyForEvdevCode(0));
    EXPECT_FALSE(virtualKeyForEvdevCode(240));
}
