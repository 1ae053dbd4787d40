/*
 * Pins down the UTF-8 text helpers where bytes, code points and what a reader sees as one
 * character differ. The tests share no state: they pass literals to the helpers, with much of the
 * non-ASCII text spelled as escapes so that its exact encoding is visible.
 */
#include <gtest/gtest.h>

#include "platform/text/text.h"

namespace text = platform::text;

TEST(Text, CanonicallyEquivalentTextsAreEqualAndHashAlike) {
    std::string composed = "\xC3\xA9";    // é
    std::string decomposed = "e\xCC\x81"; // e + combining acute
    EXPECT_TRUE(text::equal(composed, decomposed));
    // Equal texts must hash alike, or a hash table would miss a key stored in the other spelling.
    EXPECT_EQ(text::hash(composed), text::hash(decomposed));
    EXPECT_FALSE(text::equal("e", composed));
}

TEST(Text, FullCaseMappings) {
    struct Case {
        const char* input;
        const char* upper;
        const char* lower;
    };
    // A mapping may change the length: ß becomes two letters and the ligature three. The last row
    // holds the ASCII neighbours of the letter ranges, which a range check off by one would alter.
    for (auto c : std::initializer_list<Case>{
             {"a", "A", "a"},
             {"\xC3\x9F", "SS", "\xC3\x9F"},          // ß
             {"\xEF\xAC\x83", "FFI", "\xEF\xAC\x83"}, // ﬃ ligature
             {"I", "I", "i"},                         // root locale, not Turkish
             {"\xCE\xA3", "\xCE\xA3", "\xCF\x83"},    // Σ
             {"Mixed 09 zZ@[`{", "MIXED 09 ZZ@[`{", "mixed 09 zz@[`{"},
         }) {
        EXPECT_EQ(text::upper(c.input), c.upper) << c.input;
        EXPECT_EQ(text::lower(c.input), c.lower) << c.input;
    }
}

TEST(Text, UserPerceivedCharacters) {
    std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"; // man ZWJ woman
    std::string decomposed = "e\xCC\x81";
    // The joiner binds man and woman into one character, so adding x gives 2, although the string
    // holds four code points.
    EXPECT_EQ(text::characterCount(family + "x"), 2u);
    EXPECT_EQ(text::firstCharacter(decomposed + "z"), decomposed);
    EXPECT_EQ(text::characters("ab"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(text::characterCount(""), 0u);
    EXPECT_EQ(text::characterCount("a\r\nb\n\r"), 5u); // CR LF is one character
    EXPECT_EQ(text::characterCount("\r\n\r\n"), 2u);
    EXPECT_EQ(text::firstCharacter(""), "");
    EXPECT_EQ(text::codePointCount(decomposed), 2u);
}

TEST(Text, WhiteSpace) {
    EXPECT_TRUE(text::isWhiteSpace(" \t\xE2\x80\x83")); // em space
    EXPECT_FALSE(text::isWhiteSpace(" x "));
    EXPECT_EQ(text::trimWhiteSpace("\xC2\xA0 a b \n"), "a b");
    // Spaces and tabs only: line breaks stay.
    EXPECT_EQ(text::trimSpacesAndTabs(" \t a b\t "), "a b");
    EXPECT_EQ(text::trimSpacesAndTabs("\n a \r"), "\n a \r");
    EXPECT_EQ(text::trimSpacesAndTabs(" \t "), "");
    // Wider Unicode spaces are trimmed as well, so comparing with the ASCII space and tab would
    // not be enough.
    std::string emSpace = "\xE2\x80\x83", noBreakSpace = "\xC2\xA0";
    EXPECT_EQ(text::trimSpacesAndTabs(emSpace + "a" + noBreakSpace), "a");
}

TEST(Text, InvalidUtf8DecodesLossily) {
    EXPECT_TRUE(text::isValidUtf8("caf\xC3\xA9"));
    EXPECT_FALSE(text::isValidUtf8("caf\xE9"));
    // E9 announces a longer sequence but "!" cannot continue it, so that one byte becomes U+FFFD
    // and the "!" survives.
    EXPECT_EQ(text::lossyUtf8("caf\xE9!"), "caf\xEF\xBF\xBD!");
}

TEST(Text, CaseAndNumbersOfOneCharacter) {
    using namespace platform::text;
    struct Case {
        const char* character;
        bool upper;
        bool lower;
        bool numeric;
    };
    // The classes can overlap: U+2163 is both upper case and numeric. Both spellings of É must
    // agree, and an empty string belongs to no class.
    std::vector<Case> cases{
        {"A", true, false, false},       {"a", false, true, false},
        {"É", true, false, false},       {"E\u0301", true, false, false},
        {"e\u0301", false, true, false}, {"7", false, false, true},
        {"\u2163", true, false, true},   {"\u00bd", false, false, true},
        {"-", false, false, false},      {"", false, false, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.character);
        EXPECT_EQ(isUppercaseCharacter(test.character), test.upper);
        EXPECT_EQ(isLowercaseCharacter(test.character), test.lower);
        EXPECT_EQ(isNumericCharacter(test.character), test.numeric);
    }
}
