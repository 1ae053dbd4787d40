/*
 * Fixes the text, the equality and the key table of KeyEquivalentSpec. The text and the comparison
 * follow different rules: "k" and "K" print the same glyphs but are unequal specs, so collisions
 * between shortcuts have to be judged by the text.
 */
#include <gtest/gtest.h>

#include "model/key_equivalent_spec.h"

using model::KeyEquivalentSpec;
using Trigger = KeyEquivalentSpec::Trigger;

namespace {
// Fills the fields by position. All four flags are bool, so a changed field order would still
// compile and silently swap them.
KeyEquivalentSpec spec(Trigger trigger, bool shift, bool option, bool control, bool noCommand) {
    return {std::move(trigger), shift, option, control, noCommand};
}
} // namespace

// Modifiers are written in the order control, option, shift, command, followed by the upper-cased
// key. Upper-casing can lengthen the text: U+00DF becomes "SS". Only a named esc turns into ⎋; the
// same letters given as a character trigger are spelled out as ESC.
TEST(KeyEquivalentSpec, GlyphText) {
    struct Row {
        KeyEquivalentSpec spec;
        const char* glyphs;
    };
    for (auto& row : std::initializer_list<Row>{
             {spec(Trigger::character("K"), false, true, false, false), "⌥⌘K"},
             {spec(Trigger::named("f5"), false, false, false, true), "F5"},
             {spec(Trigger::named("esc"), false, false, true, true), "⌃⎋"},
             {spec(Trigger::named("Esc"), false, false, false, false), "⌘⎋"},
             {spec(Trigger::character("k"), true, true, true, false), "⌃⌥⇧⌘K"},
             {spec(Trigger::character("k"), true, false, true, true), "⌃⇧K"},
             {spec(Trigger::character("\u00df"), false, false, false, false), "⌘SS"},
             {spec(Trigger::character("esc"), false, false, false, false), "⌘ESC"},
             {spec(Trigger::named("F12"), true, false, false, false), "⇧⌘F12"},
             {spec(Trigger::character("1"), false, false, false, true), "1"},
         })
        EXPECT_EQ(row.spec.description(), row.glyphs);
}

// Each variant differs from the base in one respect, including a named "K" against a character
// "K", whose text is the same but whose kind is not.
TEST(KeyEquivalentSpec, EqualityComparesEveryField) {
    auto base = spec(Trigger::character("K"), false, false, false, false);
    EXPECT_EQ(base, spec(Trigger::character("K"), false, false, false, false));
    EXPECT_EQ(base.hash(), spec(Trigger::character("K"), false, false, false, false).hash());
    for (auto& other : {
             spec(Trigger::named("K"), false, false, false, false),
             spec(Trigger::character("k"), false, false, false, false),
             spec(Trigger::character("K"), true, false, false, false),
             spec(Trigger::character("K"), false, true, false, false),
             spec(Trigger::character("K"), false, false, true, false),
             spec(Trigger::character("K"), false, false, false, true),
         }) {
        EXPECT_NE(base, other) << other.description();
        EXPECT_NE(base.hash(), other.hash()) << other.description();
    }
}

// U+00C9 and E with a combining U+0301 are the same character in two spellings, so they must
// compare equal and hash alike.
TEST(KeyEquivalentSpec, CanonicallyEquivalentTriggersAreEqual) {
    auto composed = spec(Trigger::character("\u00c9"), false, false, false, false);
    auto decomposed = spec(Trigger::character("E\u0301"), false, false, false, false);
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
    // Comparing the sizes catches an entry in the table that has no row here, which the loop alone
    // would miss.
    EXPECT_EQ(model::namedKeyCodes().size(), std::size(rows));
    for (auto row : rows) {
        EXPECT_EQ(model::namedKeyCode(row.name), row.code) << row.name;
        // Subtracting 32 turns an ASCII lower-case letter into its capital, "f" (102) into "F"
        // (70). Each name is thus looked up a second time as "F1" or "Esc" and must give the same
        // code.
        EXPECT_EQ(model::namedKeyCode(std::string(1, static_cast<char>(row.name[0] - 32)) +
                                      (row.name + 1)),
                  row.code)
            << row.name;
    }
    // Names next to the valid range, a longer spelling of esc, an empty name and a plain letter
    // must give no code at all.
    for (const char* name : {"f16", "f0", "escape", "", "a"})
        EXPECT_FALSE(model::namedKeyCode(name)) << name;
}
