/*
 * Pins the value type of a menu shortcut: its two printed forms, its equality and hash, and the
 * lookup from key names to numeric codes. The tests are table driven: rows build a spec through
 * keySpec and compare one derived value with a literal. No state passes from one test to another,
 * so rows can be added or reordered freely.
 */
#include <gtest/gtest.h>

#include "model/key_equivalent.h"

using model::KeyEquivalentSpec;
using Trigger = KeyEquivalentSpec::Trigger;

namespace {
// The flags are passed by position into aggregate initialisation, so two swapped arguments would
// still compile. The last one is inverted: false means the shortcut includes Command.
KeyEquivalentSpec keySpec(Trigger trigger, bool shift, bool option, bool control, bool noCommand) {
    return {std::move(trigger), shift, option, control, noCommand};
}
} // namespace

TEST(KeyEquivalentSpec, GlyphText) {
    struct Row {
        KeyEquivalentSpec keySpec;
        const char* glyphs;
    };
    // Modifiers print in a fixed order, control, option, shift, command, whatever was set. The
    // kind of trigger decides the rest: named "esc" becomes ⎋ in either case, while the character
    // text "esc" is merely upper-cased to ESC. Upper-casing may lengthen the text, as ß becomes
    // SS.
    for (auto& row : std::initializer_list<Row>{
             {keySpec(Trigger::character("K"), false, true, false, false), "⌥⌘K"},
             {keySpec(Trigger::named("f5"), false, false, false, true), "F5"},
             {keySpec(Trigger::named("esc"), false, false, true, true), "⌃⎋"},
             {keySpec(Trigger::named("Esc"), false, false, false, false), "⌘⎋"},
             {keySpec(Trigger::character("k"), true, true, true, false), "⌃⌥⇧⌘K"},
             {keySpec(Trigger::character("k"), true, false, true, true), "⌃⇧K"},
             {keySpec(Trigger::character("\u00df"), false, false, false, false), "⌘SS"},
             {keySpec(Trigger::character("esc"), false, false, false, false), "⌘ESC"},
             {keySpec(Trigger::named("F12"), true, false, false, false), "⇧⌘F12"},
             {keySpec(Trigger::character("1"), false, false, false, true), "1"},
         })
        EXPECT_EQ(row.keySpec.description(), row.glyphs);
}

TEST(KeyEquivalentSpec, DisplayTextInTheDesktopsNotation) {
    struct Row {
        KeyEquivalentSpec keySpec;
        const char* text;
    };
    // Command appears as Super and option as Alt, joined by plus signs. Named keys are matched
    // without regard to case, so "ESC" prints as Esc. A carriage return prints as the word Return,
    // since the raw control character would be invisible.
    for (auto& row : std::initializer_list<Row>{
             {keySpec(Trigger::character("K"), false, true, false, false), "Alt+Super+K"},
             {keySpec(Trigger::character("m"), true, true, true, false), "Ctrl+Alt+Shift+Super+M"},
             {keySpec(Trigger::named("f5"), false, false, false, true), "F5"},
             {keySpec(Trigger::named("F12"), true, false, false, false), "Shift+Super+F12"},
             {keySpec(Trigger::named("esc"), false, false, true, true), "Ctrl+Esc"},
             {keySpec(Trigger::named("ESC"), false, false, false, false), "Super+Esc"},
             {keySpec(Trigger::character(","), false, false, false, false), "Super+,"},
             {keySpec(Trigger::character("\u00df"), false, false, false, false), "Super+SS"},
             {keySpec(Trigger::character("esc"), false, false, false, false), "Super+ESC"},
             {keySpec(Trigger::character("\r"), false, false, true, true), "Ctrl+Return"},
         })
        EXPECT_EQ(row.keySpec.displayText(), row.text);
}

TEST(KeyEquivalentSpec, EqualityComparesEveryField) {
    auto base = keySpec(Trigger::character("K"), false, false, false, false);
    EXPECT_EQ(base, keySpec(Trigger::character("K"), false, false, false, false));
    EXPECT_EQ(base.hash(), keySpec(Trigger::character("K"), false, false, false, false).hash());
    // Each variant differs from base in one field. The first keeps the text K and changes only the
    // trigger's kind, so comparing texts alone would not pass.
    for (auto& other : {
             keySpec(Trigger::named("K"), false, false, false, false),
             keySpec(Trigger::character("k"), false, false, false, false),
             keySpec(Trigger::character("K"), true, false, false, false),
             keySpec(Trigger::character("K"), false, true, false, false),
             keySpec(Trigger::character("K"), false, false, true, false),
             keySpec(Trigger::character("K"), false, false, false, true),
         }) {
        EXPECT_NE(base, other) << other.description();
        // Unequal values may in general share a hash, so a new hash function could fail here
        // through a collision while equality still works.
        EXPECT_NE(base.hash(), other.hash()) << other.description();
    }
}

TEST(KeyEquivalentSpec, CanonicallyEquivalentTriggersAreEqual) {
    // É is one code point here and E plus a combining accent below, so the bytes differ. The hash
    // must treat both alike too, or equal shortcuts would land in different buckets.
    auto composed = keySpec(Trigger::character("\u00c9"), false, false, false, false);
    auto decomposed = keySpec(Trigger::character("E\u0301"), false, false, false, false);
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(composed.hash(), decomposed.hash());
}

TEST(KeyEquivalentSpec, NamedKeyCodes) {
    struct Row {
        const char* name;
        std::uint16_t code;
    };
    const Row rows[] = {{"f1", 122},  {"f2", 120},  {"f3", 99},   {"f4", 118},
                        {"f5", 96},   {"f6", 97},   {"f7", 98},   {"f8", 100},
                        {"f9", 101},  {"f10", 109}, {"f11", 103}, {"f12", 111},
                        {"f13", 105}, {"f14", 107}, {"f15", 113}, {"esc", 53}};
    // The loop below finds missing or wrong codes; only the size reveals an extra name in the
    // table.
    EXPECT_EQ(model::namedKeyCodes().size(), std::size(rows));
    for (auto row : rows) {
        EXPECT_EQ(model::namedKeyCode(row.name), row.code) << row.name;
        // Subtracting 32 turns an ASCII lower-case letter into its capital: 'f' is 102 and 'F' is
        // 70, so "f1" is looked up as "F1". This needs names that start with a lower-case letter.
        EXPECT_EQ(model::namedKeyCode(std::string(1, static_cast<char>(row.name[0] - 32)) +
                                      (row.name + 1)),
                  row.code)
            << row.name;
    }
    for (const char* name : {"f16", "f0", "escape", "", "a"})
        EXPECT_FALSE(model::namedKeyCode(name)) << name;
}
