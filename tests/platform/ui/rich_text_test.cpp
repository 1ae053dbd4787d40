/*
 * Foreground colours of rich text are checked as runs: setting a colour over a range splits the
 * runs at its edges, and enumeration walks them even while a callback changes them. A helper turns
 * the runs into short strings, so a whole layout can be compared at once. The last test resolves
 * colours for the light and dark appearance.
 */
#include <gtest/gtest.h>

#include "platform/ui/rich_text.h"

using platform::Color;
using platform::RichText;
using platform::TextColor;
using platform::TextRange;

namespace {

// Also used by describe() to recognise a colour, so tests must build their runs from these same
// values.
const TextColor red = TextColor::srgb(Color::srgb(1, 0, 0));
const TextColor blue = TextColor::srgb(Color::srgb(0, 0, 1));

// Each run as "location+length:colour", the colour r, b, l (label) or - (none).
std::vector<std::string> describe(const RichText& text) {
    std::vector<std::string> result;
    for (const auto& run : text.runs()) {
        const auto& color = run.attributes.foregroundColor;
        // The kind is tested first because a label colour is known by its kind and not by fixed
        // components. A colour that none of the branches knows becomes "?", which fails the
        // comparison visibly.
        std::string name = !color                                  ? "-"
                           : color->kind == TextColor::Kind::label ? "l"
                           : *color == red                         ? "r"
                           : *color == blue                        ? "b"
                                                                   : "?";
        result.push_back(std::to_string(run.range.location) + "+" +
                         std::to_string(run.range.length) + ":" + name);
    }
    return result;
}

} // namespace

TEST(RichText, SettingAColourSplitsTheRunsItCuts) {
    struct Case {
        TextRange range;
        std::vector<std::string> runs;
    };
    // Every case starts from red 0 to 5, uncoloured 5 to 6 and blue 6 to 10. {4, 4} ends at 8, so
    // it cuts red at 4 and blue at 8. Neighbouring runs of equal colour are not merged: colouring
    // everything still leaves three runs.
    std::vector<Case> cases = {
        {{2, 3}, {"0+2:r", "2+3:l", "5+1:-", "6+4:b"}},
        {{0, 10}, {"0+5:l", "5+1:l", "6+4:l"}},
        {{1, 1}, {"0+1:r", "1+1:l", "2+3:r", "5+1:-", "6+4:b"}},
        {{4, 4}, {"0+4:r", "4+1:l", "5+1:l", "6+2:l", "8+2:b"}},
        // Past the end: cut to the text; wholly past it or empty: nothing.
        {{8, 100}, {"0+5:r", "5+1:-", "6+2:b", "8+2:l"}},
        {{10, 3}, {"0+5:r", "5+1:-", "6+4:b"}},
        {{3, 0}, {"0+5:r", "5+1:-", "6+4:b"}},
    };
    for (const auto& c : cases) {
        // Built anew for each case, since setting a colour changes the text's runs.
        RichText text("abcde\nfghi", {{{0, 5}, {red}}, {{5, 1}, {}}, {{6, 4}, {blue}}});
        text.setForegroundColor(c.range, TextColor::labelColor());
        EXPECT_EQ(describe(text), c.runs) << c.range.location << "+" << c.range.length;
        EXPECT_EQ(text.length(), 10u);
    }
}

TEST(RichText, EnumerationVisitsTheRunsAsTheyWereWhileTheyChange) {
    RichText text("abcdef", {{{0, 3}, {red}}, {{3, 3}, {}}});
    std::vector<std::string> seen;
    text.enumerateForegroundColor([&](const std::optional<TextColor>& value, TextRange range) {
        seen.push_back(std::to_string(range.location) + (value ? "r" : "-"));
        // The first call already paints everything blue, yet the second still reports 3 as
        // uncoloured: the walk uses the runs as they stood at its start. Without that, changing
        // colours from a callback would disturb the loop.
        text.setForegroundColor({0, 6}, blue);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"0r", "3-"}));
    EXPECT_EQ(describe(text), (std::vector<std::string>{"0+3:b", "3+3:b"}));
}

TEST(TextColor, ResolvesForTheAppearance) {
    auto pair = TextColor::pair(Color::srgb(0, 0, 0), Color::srgb(1, 1, 1));
    auto label = Color::srgb(0.5, 0.5, 0.5);
    // The flag picks the second colour of a pair when true. A fixed colour such as red ignores
    // both the flag and the label colour.
    EXPECT_EQ(pair.resolved(false, label), Color::srgb(0, 0, 0));
    EXPECT_EQ(pair.resolved(true, label), Color::srgb(1, 1, 1));
    EXPECT_EQ(red.resolved(true, label), red.color);
    EXPECT_EQ(TextColor::labelColor().resolved(true, label), label);
}
