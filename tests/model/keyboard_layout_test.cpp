/*
 * Checks the lookup from a character to the key that types it on the current layout, and the cache
 * behind it. The first lookup reads the layout into a table and starts following layout changes.
 * Selecting another layout in the simulated keyboard has no effect on lookups until the event loop
 * runs; then the cache is dropped and a notification posted, in that order. The next lookup reads
 * the new layout.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "model/keyboard_layout.h"
#include "platform/notification_center.h"
#include "platform/sim/sim_keyboard_input.h"
#include "support/sim_test.h"

using model::keyCodeForCharacter;
using platform::sim::SimKeyboardInput;
using platform::sim::SimKeyLayout;

namespace {

class KeyboardLayoutTest : public SimTest {
protected:
    SimKeyboardInput& input() { return sim().get<SimKeyboardInput>(); }
};

struct LookupCase {
    const char* layout;
    const char* character;
    std::optional<std::uint16_t> keyCode;
};

// Any name other than de and fr gives the US layout.
std::shared_ptr<const SimKeyLayout> layoutNamed(std::string_view name) {
    if (name == "de")
        return SimKeyLayout::german();
    if (name == "fr")
        return SimKeyLayout::french();
    return SimKeyLayout::us();
}

} // namespace

// A character needing a modifier, a dead key, and whitespace such as space, tab or return have no
// key code. Letter case and the Unicode composition of the character make no difference.
TEST_F(KeyboardLayoutTest, CharactersFindTheKeyThatTypesThemOnTheLayout) {
    const std::vector<LookupCase> cases = {
        {"us", "a", 0},
        {"us", "A", 0},
        {"us", "z", 6},
        {"us", "1", 18},
        {"us", "!", std::nullopt}, // needs Shift
        {"us", "/", 44},
        {"us", "-", 27},
        {"us", "=", 24}, // not the keypad's
        {"us", " ", std::nullopt},
        {"us", "\t", std::nullopt},
        {"us", "\r", std::nullopt},
        {"de", "z", 16},
        {"de", "Y", 6},
        {"de", "ß", 27},
        {"de", "Ü", 33},
        {"de", "+", 30},
        {"de", "^", std::nullopt}, // dead key
        {"fr", "a", 12},
        {"fr", "q", 0},
        {"fr", "1", std::nullopt},
        {"fr", "é", 19},
        {"fr", "e\u0301", 19}, // canonically equal to é
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.character);
        input().select(layoutNamed(c.layout));
        // Lets the layout change be announced, so that the lookup below doesn't answer from the
        // previous case's table.
        sim().runUntilIdle();
        EXPECT_EQ(keyCodeForCharacter(c.character), c.keyCode);
    }
}

TEST(FillKeyCodeTable, LowestKeyWinsAndUntypableKeysAreLeftOut) {
    SimKeyLayout layout(
        {
            {2, "x"},
            {3, "\u00a0"}, // no-break space
            {4, "\u2003"}, // em space
            {5, "yz"},     // the first character counts
            {9, "x"},
            {11, "q"},
            {12, "w"},
        },
        {11});
    model::KeyCodeTable table;
    model::fillKeyCodeTable(layout, table);
    // x is on keys 2 and 9 and keeps 2; "yz" on key 5 is entered as y. Keys 3 and 4 type only
    // spaces, and key 11 is left out because the second argument lists it, so q is absent while w
    // on 12 stays.
    EXPECT_EQ(table, (model::KeyCodeTable{{"x", 2}, {"y", 5}, {"w", 12}}));
}

TEST_F(KeyboardLayoutTest, LayoutChangeDropsTheCacheBeforeTheNotification) {
    std::vector<std::optional<std::uint16_t>> seenByListener;
    auto listener = platform::notificationCenter().observe(model::keyboardLayoutChangedName, [&] {
        // The cache must already be empty here, or a listener that looks up a key would get the
        // old layout's code. The lookup that follows fills it again from the German layout, where
        // z is 16 and not 6.
        EXPECT_FALSE(model::keyCodeTable().has_value());
        seenByListener.push_back(keyCodeForCharacter("z"));
    });
    EXPECT_EQ(keyCodeForCharacter("z"), 6);

    input().select(SimKeyLayout::german());
    EXPECT_EQ(keyCodeForCharacter("z"), 6); // cached until the change is announced
    sim().runUntilIdle();
    EXPECT_EQ(seenByListener, (std::vector<std::optional<std::uint16_t>>{16}));
    EXPECT_EQ(keyCodeForCharacter("z"), 16);
}

TEST_F(KeyboardLayoutTest, EachLayoutIsReadOnceAndAnEmptyTableIsKeptToo) {
    keyCodeForCharacter("a");
    keyCodeForCharacter("b");
    EXPECT_EQ(input().layoutReads(), 1u);

    input().select(nullptr); // an input method without key data
    sim().runUntilIdle();
    // A layout without key data still leaves a table, an empty one. Were it taken for a missing
    // cache, the second lookup would read the layout again and the count below would be 3.
    EXPECT_EQ(keyCodeForCharacter("a"), std::nullopt);
    EXPECT_EQ(keyCodeForCharacter("b"), std::nullopt);
    EXPECT_EQ(input().layoutReads(), 2u);
    ASSERT_TRUE(model::keyCodeTable().has_value());
    EXPECT_TRUE(model::keyCodeTable()->empty());

    input().select(SimKeyLayout::us());
    sim().runUntilIdle();
    EXPECT_EQ(keyCodeForCharacter("a"), 0);
    EXPECT_EQ(input().layoutReads(), 3u);
}

// Following starts with the first lookup. The French layout selected before it is neither read nor
// announced, yet that lookup sees it, since a is 12 there. The later switch to US is the one
// change posted.
TEST_F(KeyboardLayoutTest, NothingIsFollowedOrPostedBeforeTheFirstLookup) {
    int posted = 0;
    auto listener =
        platform::notificationCenter().observe(model::keyboardLayoutChangedName, [&] { ++posted; });
    input().select(SimKeyLayout::french());
    sim().runUntilIdle();
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(input().layoutReads(), 0u);

    EXPECT_EQ(keyCodeForCharacter("a"), 12);
    input().select(SimKeyLayout::us());
    sim().runUntilIdle();
    EXPECT_EQ(posted, 1);
}
