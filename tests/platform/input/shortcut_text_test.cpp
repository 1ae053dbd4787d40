/*
 * Checks the text shown for keyboard shortcuts. shortcutText joins modifiers and a key already
 * named, keyEquivalentName turns a key's characters into its name, and keyEquivalentText does both
 * for a menu row.
 */
#include <gtest/gtest.h>

#include "platform/input/event_modifiers.h"
#include "platform/input/shortcut_text.h"

namespace modifier = platform::event_modifier;

// The order is fixed and does not depend on how the mask was put together: command | control still
// gives Ctrl before Super. A plus key follows the joining plus, hence "Super++".
TEST(ShortcutText, ModifiersInTheDesktopsOrderThenTheKey) {
    struct Case {
        std::uint64_t mask;
        std::string key;
        std::string text;
    };
    constexpr auto all = modifier::control | modifier::option | modifier::shift | modifier::command;
    for (const auto& c : std::vector<Case>{
             {all, "M", "Ctrl+Alt+Shift+Super+M"},
             {modifier::command | modifier::control, "M", "Ctrl+Super+M"},
             {modifier::shift | modifier::option, "F5", "Alt+Shift+F5"},
             {modifier::command, ",", "Super+,"},
             {modifier::command, "+", "Super++"},
             {0, "F5", "F5"},
             // Bits that shortcuts never carry show nothing.
             {modifier::capsLock | modifier::numericPad | modifier::function, "A", "A"},
         })
        EXPECT_EQ(platform::shortcutText(c.mask, c.key), c.text) << c.text;
}

// Function and arrow keys arrive as private-use characters that run in sequence: F1 is U+F704, so
// F15 is 14 further, U+F712. Upper-casing may lengthen the text, as ß becomes SS. An unnamed
// control character shows as a space and an invalid byte as U+FFFD.
TEST(ShortcutText, KeyEquivalentCharactersByTheirKeyNames) {
    struct Case {
        std::string key;
        std::string name;
    };
    for (const auto& c : std::vector<Case>{
             {"a", "A"},
             {",", ","},
             {"ß", "SS"},
             {"\x1b", "Esc"},
             {"\r", "Return"},
             {"\t", "Tab"},
             {" ", "Space"},
             {"\x7f", "Backspace"},
             {"\xEF\x9C\x84", "F1"},  // U+F704
             {"\xEF\x9C\x92", "F15"}, // U+F712
             {"\xEF\x9C\x80", "Up"},  // U+F700
             {"\xEF\x9C\xAD", "Page Down"},
             {"\x01", " "},
             {"\xff", "\xEF\xBF\xBD"},
             {"ab", "AB"},
         })
        EXPECT_EQ(platform::keyEquivalentName(c.key), c.name) << c.name;
}

TEST(ShortcutText, ARowsKeyEquivalent) {
    EXPECT_EQ(platform::keyEquivalentText("q", modifier::option | modifier::command),
              "Alt+Super+Q");
    EXPECT_EQ(platform::keyEquivalentText("\x1b", modifier::control), "Ctrl+Esc");
    // Without a key there is no shortcut, so the modifiers alone show nothing.
    EXPECT_EQ(platform::keyEquivalentText("", modifier::command), "");
}
