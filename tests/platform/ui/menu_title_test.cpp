/*
 * Menu titles are checked as display text: shortcut glyphs built from a key and its modifier mask,
 * titles split into a name and a shortcut column, and ampersands doubled.
 */
#include <gtest/gtest.h>

#include "platform/input/event_modifiers.h"
#include "platform/ui/menu_title.h"

using platform::MenuTitleParts;
namespace modifier = platform::event_modifier;

TEST(MenuTitle, KeyEquivalentGlyphs) {
    struct Case {
        std::string key;
        std::uint64_t mask;
        std::string glyphs;
    };
    // Glyphs follow a fixed order, ⌃⌥⇧⌘, whatever order the mask is written in. Function keys run
    // on from U+F704 for F1, so U+F712, fourteen higher, is F15. An empty key gives no glyphs even
    // with Command set.
    std::vector<Case> table{
        {"a", modifier::command, "⌘A"},
        {"p", modifier::shift | modifier::command, "⇧⌘P"},
        {"x", modifier::control | modifier::option | modifier::shift | modifier::command, "⌃⌥⇧⌘X"},
        {",", modifier::command, "⌘,"},
        {"\x1b", modifier::command, "⌘⎋"},
        {"\xEF\x9C\x84", 0, "F1"},
        {"\xEF\x9C\x92", modifier::option, "⌥F15"},
        {"ß", modifier::command, "⌘SS"},
        {"", modifier::command, ""},
        {"\x01", 0, " "},
    };
    for (auto& c : table)
        EXPECT_EQ(platform::keyEquivalentGlyphs(c.key, c.mask), c.glyphs) << c.glyphs;
}

TEST(MenuTitle, TheHintAfterTheLastTabGoesToTheShortcutColumn) {
    struct Case {
        std::string text;
        bool tabStop;
        std::string key;
        MenuTitleParts parts;
    };
    // The tab stop decides whether the last tab splits the title; other tabs turn into spaces.
    // With nothing after that tab, the key fills the column, as in "trailing tab".
    std::vector<Case> table{
        {"Open", false, "o", {"Open", "⌘O"}},
        {"notes\t⌘N", true, "", {"notes", "⌘N"}},
        {"tab\tin name\t⇧⌘T", true, "", {"tab in name", "⇧⌘T"}},
        {"no\tstop", false, "", {"no stop", ""}},
        {"line\nbreak\x7f", false, "", {"line break ", ""}},
        {"bad \xff byte", false, "", {"bad \xEF\xBF\xBD byte", ""}},
        {"trailing tab\t", true, "k", {"trailing tab", "⌘K"}},
        {"", false, "", {"", ""}},
    };
    for (auto& c : table)
        EXPECT_EQ(platform::splitMenuTitle(c.text, c.tabStop, c.key, modifier::command), c.parts)
            << c.text;
}

TEST(MenuTitle, AmpersandsShowAsThemselves) {
    // Existing pairs get no special treatment: "&&" becomes four.
    EXPECT_EQ(platform::escapedMnemonics("Tom & Jerry && Co"), "Tom && Jerry &&&& Co");
    EXPECT_EQ(platform::escapedMnemonics("plain"), "plain");
}
