/*
 * Drives the simulated hot key table by hand: combinations are registered under an identifier,
 * press() plays the keyboard, and installed handlers receive the identifier. A combination is a
 * key code together with its exact modifiers, and it can be held once at a time. The tests also
 * cover refusal, release and taking a combination again.
 */
#include <gtest/gtest.h>
#include <vector>

#include "platform/sim/sim_hot_keys.h"

using platform::HotKeyID;
using platform::sim::SimHotKeys;
namespace modifier = platform::hot_key_modifier;

namespace {
constexpr std::uint32_t signature = platform::fourCharCode("TEST");
constexpr std::uint32_t commandOption = modifier::command | modifier::option;
} // namespace

TEST(FourCharCode, IsBigEndian) {
    // The first letter lands in the highest byte: P, D, R, V are 0x50, 0x44, 0x52, 0x56.
    EXPECT_EQ(platform::fourCharCode("PDRV"), 0x50445256u);
}

TEST(SimHotKeys, PressReachesEveryHandlerWithTheIdentifier) {
    SimHotKeys keys;
    std::vector<std::uint32_t> first, second;
    keys.installHandler([&](HotKeyID id) { first.push_back(id.id); });
    keys.installHandler([&](HotKeyID id) { second.push_back(id.id); });
    ASSERT_TRUE(keys.registerHotKey(46, commandOption, {signature, 7}));
    // The same key with fewer modifiers is a separate registration. Pressing with command and
    // option must deliver 7 only, never 8 as well.
    ASSERT_TRUE(keys.registerHotKey(46, modifier::command, {signature, 8}));

    EXPECT_TRUE(keys.press(46, commandOption));
    EXPECT_FALSE(keys.press(46, modifier::command | modifier::shift));
    EXPECT_EQ(first, (std::vector<std::uint32_t>{7}));
    EXPECT_EQ(second, (std::vector<std::uint32_t>{7}));
}

TEST(SimHotKeys, RefusedOrHeldCombinationFailsAndRegistersNothing) {
    SimHotKeys keys;
    keys.refuse(40, modifier::command);
    auto refused = keys.registerHotKey(40, modifier::command, {signature, 1});
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().is(platform::osStatusErrorDomain, platform::hot_key_error::exists));

    ASSERT_TRUE(keys.registerHotKey(41, modifier::command, {signature, 2}));
    EXPECT_FALSE(keys.registerHotKey(41, modifier::command, {signature, 3}));
    // Key code 128 is turned down even though nobody holds it.
    EXPECT_FALSE(keys.registerHotKey(128, modifier::command, {signature, 4}));
    // The three failed attempts left no trace; only the first holder of key 41 is listed.
    EXPECT_EQ(keys.registered(),
              (std::vector<SimHotKeys::Registered>{{41, modifier::command, {signature, 2}}}));

    keys.allow(40, modifier::command);
    EXPECT_TRUE(keys.registerHotKey(40, modifier::command, {signature, 5}));
}

TEST(SimHotKeys, UnregisteredKeyNoLongerFiresAndCanBeTakenAgain) {
    SimHotKeys keys;
    int presses = 0;
    keys.installHandler([&](HotKeyID) { ++presses; });
    auto ref = keys.registerHotKey(0, modifier::control, {signature, 1});
    ASSERT_TRUE(ref);
    keys.unregisterHotKey(*ref);
    // press() reports whether a registration matched, so false here shows the entry is gone, not
    // merely that the handler kept quiet.
    EXPECT_FALSE(keys.press(0, modifier::control));
    EXPECT_EQ(presses, 0);
    EXPECT_TRUE(keys.registerHotKey(0, modifier::control, {signature, 2}));
}
