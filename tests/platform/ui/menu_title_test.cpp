/*
 * Checks how a menu title is split into a name and a shortcut hint, and how ampersands are escaped
 * for display.
 */
#include <gtest/gtest.h>

#include "platform/input/event_modifiers.h"
#include "platform/ui/menu_title.h"

using platform::MenuTitleParts;
namespace modifier = platform::event_modifier;

TEST(MenuTitle, TheHintAfterTheLastTabGoesToTheShortcutColumn) {
    struct Case {
        std::string text;
        bool tabStop;
        std::string key;
        MenuTitleParts parts;
    };
    // With a tab stop only the last tab splits, and earlier ones become spaces. An empty hint
    // after the tab falls back to the key, so k gives Super+K. Control characters become spaces.
    std::vector<Case> table{
        {"Open", false, "o", {"Open", "Super+O"}},
        {"notes\tSuper+N", true, "", {"notes", "Super+N"}},
        {"tab\tin name\tShift+Super+T", true, "", {"tab in name", "Shift+Super+T"}},
        {"no\tstop", false, "", {"no stop", ""}},
        {"line\nbreak\x7f", false, "", {"line break ", ""}},
        {"bad \xff byte", false, "", {"bad \xEF\xBF\xBD byte", ""}},
        {"trailing tab\t", true, "k", {"trailing tab", "Super+K"}},
        {"", false, "", {"", ""}},
    };
    for (auto& c : table)
        EXPECT_EQ(platform::splitMenuTitle(c.text, c.tabStop, c.key, modifier::command), c.parts)
            << c.text;
}

TEST(MenuTitle, AmpersandsShowAsThemselves) {
    // Each ampersand is doubled, so an existing pair becomes four.
    EXPECT_EQ(platform::escapedMnemonics("Tom & Jerry && Co"), "Tom && Jerry &&&& Co");
    EXPECT_EQ(platform::escapedMnemonics("plain"), "plain");
}
