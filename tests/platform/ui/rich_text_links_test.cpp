/*
 * Links, underlines and the link colour of rich text are checked through its attribute runs, each
 * a range with its own set of attributes.
 */
#include <gtest/gtest.h>

#include "platform/ui/rich_text.h"

using platform::Color;
using platform::RichText;
using platform::TextColor;

namespace {

TEST(RichTextLinks, LinksAreEnumeratedRunByRun) {
    // The runs cover the text without gaps: 4 + 5 + 5 makes its 14 characters, and the middle one
    // is the word "notes".
    RichText text("see notes here",
                  {{{0, 4}, {}}, {{4, 5}, {std::nullopt, "https://e.org/n"}}, {{9, 5}, {}}});
    std::vector<std::pair<std::optional<std::string>, platform::TextRange>> seen;
    text.enumerateLink([&](const std::optional<std::string>& link, platform::TextRange range) {
        seen.emplace_back(link, range);
    });
    // Stretches without a link are visited too, with an empty value, so a callback has to test for
    // that.
    EXPECT_EQ(seen,
              (std::vector<std::pair<std::optional<std::string>, platform::TextRange>>{
                  {std::nullopt, {0, 4}}, {"https://e.org/n", {4, 5}}, {std::nullopt, {9, 5}}}));
}

TEST(RichTextLinks, UnderlineSplitsRunsAndKeepsTheirOtherAttributes) {
    auto red = TextColor::srgb(Color::srgb(1, 0, 0));
    RichText text("abcdef", {{{0, 6}, {red, "https://e.org"}}});
    // Underlining characters 2 and 3 cuts one run into three. The outer pieces keep their old
    // underline state, and all three keep colour and link.
    text.setUnderline({2, 2}, true);
    std::vector<RichText::Run> expected{
        {{0, 2}, {red, "https://e.org", false}},
        {{2, 2}, {red, "https://e.org", true}},
        {{4, 2}, {red, "https://e.org", false}},
    };
    EXPECT_EQ(text.runs(), expected);
    // Only 6 characters exist, so {4, 10} is cut to {4, 2}.
    text.setUnderline({4, 10}, true);
    EXPECT_TRUE(text.runs().back().attributes.underline) << "a range past the end is cut";
}

TEST(RichTextLinks, TheLinkColourResolvesToTheAppearancesLinkColour) {
    auto label = Color::srgb(0, 0, 0);
    auto link = Color::srgb(0, 0, 0.8);
    EXPECT_EQ(TextColor::linkColor().resolved(false, label, link), link);
    EXPECT_EQ(TextColor::linkColor().resolved(true, label, link), link);
    // Without a link colour to resolve to, the label colour is used.
    EXPECT_EQ(TextColor::linkColor().resolved(false, label), label);
    EXPECT_EQ(TextColor::labelColor().resolved(false, label, link), label);
}

} // namespace
