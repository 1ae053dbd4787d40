#include <gtest/gtest.h>

#include "model/pomodeck_name.h"

using model::KeyEquivalentSpec;
using model::PomodeckName;

namespace {

std::string glyphs(const std::optional<KeyEquivalentSpec>& keySpec) {
    return keySpec ? keySpec->description() : "none";
}

} // namespace

TEST(PomodeckName, ParsesNames) {
    struct Case {
        std::string name;
        std::string title;
        std::optional<std::string> prefix;
        bool separator;
        std::string hotkey;
    };
    for (const auto& c : std::vector<Case>{
             {"01)Documents", "Documents", "01)", false, "none"},
             {"(1)Documents", "(1)Documents", std::nullopt, false, "none"},
             {"1()Documents", "1()Documents", std::nullopt, false, "none"},
             {"12)a", "a", "12)", false, "none"},
             {"1)a", "1)a", std::nullopt, false, "none"},
             {"ab)", "ab)", std::nullopt, false, "none"},
             {"Mail-*[cmd+opt+M]*.app", "Mail.app", std::nullopt, false, "⌥⌘M"},
             {"Notes-*[ctrl+shift+f5]*", "Notes", std::nullopt, false, "⌃⇧F5"},
             {"03)Notes-*[cmd+n]*.txt", "Notes.txt", "03)", false, "⌘N"},
             {"Line-***", "", std::nullopt, true, "none"},
             {"Line-***.txt", "", std::nullopt, true, "none"},
             {"01)-***", "", "01)", true, "none"},
             // The separator test comes before the marker is taken out.
             {"-***-*[cmd+x]*", "-***", std::nullopt, false, "⌘X"},
             {"Not-**", "Not-**", std::nullopt, false, "none"},
             {"A-*[cmd+x]*b", "A-*[cmd+x]*b", std::nullopt, false, "none"},
             {"A-*[cmd+x]*.b", "A.b", std::nullopt, false, "⌘X"},
             // Two markers: only the last "-*[" counts.
             {"A-*[cmd+x]*-*[opt+y]*", "A-*[cmd+x]*", std::nullopt, false, "⌥Y"},
             {"A-*[cmd+x]*B-*[e]*", "A-*[cmd+x]*B-*[e]*", std::nullopt, false, "none"},
             {"Half-*[cmd+x", "Half-*[cmd+x", std::nullopt, false, "none"},
             {"", "", std::nullopt, false, "none"},
         }) {
        auto parsed = PomodeckName::parse(c.name);
        EXPECT_EQ(parsed.title, c.title) << c.name;
        EXPECT_EQ(parsed.sortName, c.name) << c.name;
        EXPECT_EQ(parsed.orderingPrefix, c.prefix) << c.name;
        EXPECT_EQ(parsed.isSeparator, c.separator) << c.name;
        EXPECT_EQ(glyphs(parsed.hotkey), c.hotkey) << c.name;
    }
}

TEST(PomodeckName, PrefixCountsUserPerceivedCharacters) {
    struct Case {
        std::string name;
        std::optional<std::string> prefix;
        std::string title;
    };
    std::string acute = "\xCC\x81"; // combining acute accent
    for (const auto& c : std::vector<Case>{
             // A first character made of a letter and a combining mark.
             {"e" + acute + "1)x", "e" + acute + "1)", "x"},
             // A lone combining mark at the start is one character of its own.
             {acute + "1)x", acute + "1)", "x"},
             // An accent on the parenthesis makes a different character.
             {"01)" + acute + "x", std::nullopt, "01)" + acute + "x"},
             // Three characters only.
             {"e" + acute + "1)", std::nullopt, "e" + acute + "1)"},
             // An emoji with a skin-tone modifier is one character.
             {"👍🏽1)Thumbs", "👍🏽1)", "Thumbs"},
             // So is CR LF.
             {"\r\n1)x", "\r\n1)", "x"},
             {"a\r\n)x", "a\r\n)", "x"},
             {"(1)x", std::nullopt, "(1)x"},
         }) {
        auto parsed = PomodeckName::parse(c.name);
        EXPECT_EQ(parsed.orderingPrefix, c.prefix) << c.name;
        EXPECT_EQ(parsed.title, c.title) << c.name;
        EXPECT_EQ(PomodeckName::extractOrderingPrefix(c.name), c.prefix) << c.name;
    }
}

TEST(PomodeckName, KeyTexts) {
    struct Case {
        std::string keySpec;
        std::string glyphs;
    };
    for (const auto& c : std::vector<Case>{
             {"e", "none"},        // one character needs a modifier
             {"esc", "none"},      // so does esc
             {"cmd", "none"},      // no key
             {"cmd+a+b", "none"},  // two keys
             {"cmd+ +a", "none"},  // a piece that trims to nothing
             {"cmd+Home", "none"}, // a long key that is not a named key
             {"", "none"},
             {"+++", "none"},
             {"f5", "F5"}, // function keys may stand alone, without Command
             {"F15", "F15"},
             {"shift+e", "⇧E"}, // Shift counts as a modifier; no Command
             {"cmd++a", "⌘A"},  // the empty piece is dropped before trimming
             {"CMD+Opt+x", "⌥⌘X"},
             {" command \t+\tAlt+ ctrl +sh+ z ", "⌃⌥⇧⌘Z"},
             {"cntl+esc", "⌃⎋"},
             {"cmd+cmd+k", "⌘K"}, // a repeated modifier changes nothing
             {"super+k", "⌘K"},   // this desktop's names for the Command key
             {"Meta+Shift+k", "⇧⌘K"},
             {"super+meta+cmd+alt+k", "⌥⌘K"},
             {"win+k", "none"}, // not a modifier word: two keys
             {"option+f16", "none"},
             {"cmd+ß", "⌘SS"},                       // the sharp s upper-cases to two letters
             {"cmd+opt+👍🏽", "⌥⌘👍🏽"}, // an emoji key is one character
             {"ctrl+e\xCC\x81", "⌃E\xCC\x81"},
             {"cmd+\xC2\xA0"
              "a\xC2\xA0",
              "⌘A"},              // no-break spaces are trimmed too
             {"cmd+\na", "none"}, // line breaks are not
         }) {
        EXPECT_EQ(glyphs(PomodeckName::parseKeySpec(c.keySpec)), c.glyphs)
            << "[" << c.keySpec << "]";
    }
}

TEST(PomodeckName, KeyTriggers) {
    auto sharpS = PomodeckName::parseKeySpec("shift+ß");
    ASSERT_TRUE(sharpS);
    EXPECT_EQ(sharpS->trigger, KeyEquivalentSpec::Trigger::character("SS"));
    EXPECT_TRUE(sharpS->shift && sharpS->noCommand && !sharpS->option && !sharpS->control);

    auto named = PomodeckName::parseKeySpec("Ctrl+F5");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->trigger.kind, KeyEquivalentSpec::Trigger::Case::named);
    EXPECT_EQ(named->trigger.text, "f5"); // stored lowercased
    EXPECT_TRUE(named->control && named->noCommand);
}

TEST(PomodeckName, MarkerRange) {
    auto marker = PomodeckName::parseHotkeySuffix("Mail-*[cmd+opt+M]*.app");
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->range, (PomodeckName::Range{4, 14}));
    EXPECT_EQ(marker->keySpec.description(), "⌥⌘M");
    EXPECT_FALSE(PomodeckName::parseHotkeySuffix("Mail-*[cmd+opt+M]*x.app"));
    EXPECT_FALSE(PomodeckName::parseHotkeySuffix("Mail-*[e]*"));
    // Multi-byte text before the marker: the range is in bytes of the name.
    auto afterAccent = PomodeckName::parseHotkeySuffix("Caf\xC3\xA9-*[f2]*");
    ASSERT_TRUE(afterAccent);
    EXPECT_EQ(afterAccent->range, (PomodeckName::Range{5, 7}));
}

TEST(PomodeckName, InvalidBytesAreReplacedNotDropped) {
    auto parsed = PomodeckName::parse("\xFF\xFE)Report-*[cmd+r]*");
    EXPECT_EQ(parsed.orderingPrefix, "\xEF\xBF\xBD\xEF\xBF\xBD)");
    EXPECT_EQ(parsed.title, "Report");
    EXPECT_EQ(parsed.sortName, "\xEF\xBF\xBD\xEF\xBF\xBD)Report-*[cmd+r]*");
    EXPECT_EQ(glyphs(parsed.hotkey), "⌘R");
}

TEST(PomodeckName, EqualityIsUnicodeEquality) {
    auto composed = PomodeckName::parse("Caf\xC3\xA9");
    auto decomposed = PomodeckName::parse("Cafe\xCC\x81");
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(composed.hash(), decomposed.hash());
    EXPECT_NE(PomodeckName::parse("A-*[cmd+x]*"), PomodeckName::parse("A-*[cmd+y]*"));
    EXPECT_NE(PomodeckName::parse("01)A"), PomodeckName::parse("01)A-***"));
}
