/*
 * Exercises the conversion of legacy property list dictionaries into menu items. The tests build a
 * dictionary, pass it to the converter and look at the resulting kind, title, shortcut, children,
 * leftover keys and file location. Malformed input mostly costs just the part it concerns: a bad
 * shortcut or path still yields an item, whereas a missing Kind yields none. Two tests also carry
 * the result through the current encoders, since whatever the converter produces must be storable.
 */
#include <filesystem>
#include <gtest/gtest.h>

#include "model/legacy_item_format.h"
#include "model/menu_item_coding.h"
#include "platform/files/bookmark.h"
#include "platform/sim/sim_system_paths.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using model::KeyEquivalentSpec;
using model::MenuItemKind;
using platform::PlistValue;
using Dictionary = PlistValue::Dictionary;
namespace fs = std::filesystem;

namespace {

PlistValue text(std::string value) {
    return PlistValue::string(std::move(value));
}

// Adds Kind to the other keys of an item. emplace keeps an existing entry, so a Kind already in
// more would win over raw.
Dictionary kind(std::string raw, Dictionary more = {}) {
    more.emplace("Kind", text(std::move(raw)));
    return more;
}

} // namespace

class LegacyItemFormatTest : public SimTest {
protected:
    LegacyItemFormatTest() {
        // System folders are looked up below this temporary root, so a test can lay out its own
        // system without touching the real one. Files that stand for the user's own go into home,
        // outside that root.
        sim().get<platform::sim::SimSystemPaths>().root = root.path().string();
    }
    TempDir root;
    TempDir home;
};

// Without a text under Kind there is no item at all. An unknown kind is not an error: the item is
// made and keeps the raw name, so nothing is lost when it is shown or stored.
TEST_F(LegacyItemFormatTest, KindIsRequiredAndMatchedWithoutRegardToCase) {
    EXPECT_FALSE(model::legacyItem({}));
    EXPECT_FALSE(model::legacyItem({{"Kind", PlistValue::integer(1)}}));
    EXPECT_FALSE(model::legacyItem({{"Title", text("x")}}));
    auto item = model::legacyItem(kind("aboutthismac"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->kind, MenuItemKind::aboutThisMac);
    auto bogus = model::legacyItem(kind("Bogus"));
    EXPECT_EQ(bogus->kind.rawString(), "Bogus");
    // Ids are not derived from the content, so two conversions of the same dictionary give
    // different ones.
    EXPECT_NE(model::legacyItem(kind("Sleep"))->id, model::legacyItem(kind("Sleep"))->id);
}

// A MenuCommand item gets its real kind from the four-letter code under Command, compared without
// regard to case: DOKP becomes dockPrefs. With an unknown, non-text or missing code it stays a
// plain menuCommand. On another kind, such as Sleep, the code has no influence.
TEST_F(LegacyItemFormatTest, MenuCommandCodes) {
    struct Row {
        Dictionary item;
        MenuItemKind expected;
    };
    for (auto& row : std::initializer_list<Row>{
             {kind("MenuCommand", {{"Command", text("DOKP")}}), MenuItemKind::dockPrefs},
             {kind("menucommand", {{"Command", text("dbtm")}}), MenuItemKind::dockPosBottom},
             {kind("MenuCommand", {{"Command", text("xxxx")}}), MenuItemKind::menuCommand},
             {kind("MenuCommand", {{"Command", PlistValue::integer(1)}}),
              MenuItemKind::menuCommand},
             {kind("MenuCommand"), MenuItemKind::menuCommand},
             {kind("Sleep", {{"Command", text("dokp")}}), MenuItemKind::sleep},
         }) {
        auto item = model::legacyItem(row.item);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->kind, row.expected) << row.expected.rawString();
    }
    auto retired = model::legacyItem(kind("MenuCommand", {{"Command", text("zzzz")}}));
    // An item left as menuCommand has an explanation of why it is unsupported, which callers can
    // use to tell it from one that acts.
    EXPECT_TRUE(retired->kind.unsupportedExplanation());
}

// Title is preferred to DisplayName whenever it is a text, even an empty one; a Title of another
// type falls through to DisplayName. Hidden counts by being present, whatever its value. ScanDepth
// needs a real integer: neither the text "3" nor a Boolean is converted.
TEST_F(LegacyItemFormatTest, TitleHiddenAndScanDepth) {
    struct Row {
        const char* name;
        Dictionary item;
        std::optional<std::string> title;
        bool hidden;
        std::optional<std::int64_t> scanDepth;
    };
    for (auto& row : std::initializer_list<Row>{
             {"title wins", kind("Submenu", {{"Title", text("T")}, {"DisplayName", text("D")}}),
              "T", false, std::nullopt},
             {"empty title stays",
              kind("Submenu", {{"Title", text("")}, {"DisplayName", text("D")}}), "", false,
              std::nullopt},
             {"display name when title is no text",
              kind("Submenu", {{"Title", PlistValue::integer(1)}, {"DisplayName", text("D")}}), "D",
              false, std::nullopt},
             {"no title", kind("Submenu"), std::nullopt, false, std::nullopt},
             {"hidden false still hides", kind("Submenu", {{"Hidden", PlistValue::boolean(false)}}),
              std::nullopt, true, std::nullopt},
             {"scan depth", kind("Submenu", {{"ScanDepth", PlistValue::integer(3)}}), std::nullopt,
              false, 3},
             {"scan depth as text", kind("Submenu", {{"ScanDepth", text("3")}}), std::nullopt,
              false, std::nullopt},
             {"scan depth as Boolean", kind("Submenu", {{"ScanDepth", PlistValue::boolean(true)}}),
              std::nullopt, false, std::nullopt},
         }) {
        auto item = model::legacyItem(row.item);
        ASSERT_TRUE(item) << row.name;
        EXPECT_EQ(item->title, row.title) << row.name;
        EXPECT_EQ(item->isHidden, row.hidden) << row.name;
        EXPECT_EQ(item->scanDepth, row.scanDepth) << row.name;
        // A location belongs to file items; a submenu gets none, not even an empty one.
        EXPECT_FALSE(item->location) << row.name;
    }
}

// A single character, counted as the user sees it, is upper-cased and becomes a character trigger;
// e plus a combining accent is therefore one character. Longer text must be a known key name and
// is kept as written. Anything else gives no shortcut, and the modifiers alone never make one.
TEST_F(LegacyItemFormatTest, Shortcuts) {
    using T = KeyEquivalentSpec::Trigger;
    struct Row {
        const char* name;
        Dictionary keys;
        std::optional<KeyEquivalentSpec> expected;
    };
    // Deliberately false: a modifier key in the dictionary switches its modifier on by being
    // there, so the value must not matter.
    auto present = PlistValue::boolean(false);
    for (auto& row : std::initializer_list<Row>{
             {"letter upper-cased with Command",
              {{"Key", text("a")}},
              KeyEquivalentSpec{T::character("A")}},
             {"sharp s upper-cases to two letters",
              {{"Key", text("\u00df")}},
              KeyEquivalentSpec{T::character("SS")}},
             {"one character of two code points",
              {{"Key", text("e\u0301")}},
              KeyEquivalentSpec{T::character("E\u0301")}},
             {"named key as written", {{"Key", text("F5")}}, KeyEquivalentSpec{T::named("F5")}},
             {"escape", {{"Key", text("Esc")}}, KeyEquivalentSpec{T::named("Esc")}},
             {"unknown name", {{"Key", text("F16")}}, std::nullopt},
             {"two letters", {{"Key", text("ab")}}, std::nullopt},
             {"empty key ignores modifiers",
              {{"Key", text("")}, {"KeyModifierShift", present}},
              std::nullopt},
             {"key not text", {{"Key", PlistValue::integer(4)}}, std::nullopt},
             {"no key, only modifiers", {{"KeyModifierShift", present}}, std::nullopt},
             {"no Command",
              {{"Key", text("a")}, {"KeyModifierNoCommand", present}},
              KeyEquivalentSpec{T::character("A"), false, false, false, true}},
             {"every modifier, whatever the values",
              {{"Key", text("k")},
               {"KeyModifierShift", present},
               {"KeyModifierOption", text("no")},
               {"KeyModifierControl", PlistValue::integer(0)}},
              KeyEquivalentSpec{T::character("K"), true, true, true, false}},
         }) {
        auto keySpec = model::legacyKeyEquivalent(row.keys);
        EXPECT_EQ(keySpec, row.expected) << row.name;
        // Reports a character taken for a named key, or the reverse, as a failure of its own. The
        // check on both sides keeps an empty optional from being dereferenced.
        if (keySpec && row.expected) {
            EXPECT_EQ(keySpec->trigger.kind, row.expected->trigger.kind) << row.name;
        }
        // The same keys inside a whole item must give the same shortcut, and a rejected shortcut
        // must leave the item itself intact.
        EXPECT_EQ(model::legacyItem(kind("Sleep", row.keys))->keyEquivalent, row.expected)
            << row.name;
    }
}

// Upper-casing the sharp s leaves a character trigger of two letters, a length that is refused in
// a legacy Key such as "ab". The property list and JSON decoders must not apply that limit, or the
// shortcut would vanish on the next load.
TEST_F(LegacyItemFormatTest, AnUpperCasedSharpSSurvivesASaveAndALoad) {
    auto item = model::legacyItem(kind("Sleep", {{"Key", text("\u00df")}}));
    auto stored = model::encodePlistItems({*item});
    ASSERT_TRUE(stored);
    auto back = model::decodePlistItems(*stored);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[0].keyEquivalent->description(), "⌘SS");
    auto json = model::decodeJsonItem(*model::encodeJsonItem(*item));
    EXPECT_EQ(json->keyEquivalent->description(), "⌘SS");
}

// Two kinds of bad input are treated differently. A dictionary without Kind loses just its own
// place, so three entries give two children in their old order. An element that is no dictionary
// invalidates the whole array and leaves the submenu empty.
TEST_F(LegacyItemFormatTest, ChildrenNeedAnArrayOfDictionaries) {
    auto children = PlistValue::array({PlistValue::dictionary(kind("Sleep")),
                                       PlistValue::dictionary({{"Title", text("no kind")}}),
                                       PlistValue::dictionary(kind("Restart"))});
    auto item = model::legacyItem(kind("Submenu", {{"Items", children}}));
    ASSERT_EQ(item->children.size(), 2u);
    EXPECT_EQ(item->children[0].kind, MenuItemKind::sleep);
    EXPECT_EQ(item->children[1].kind, MenuItemKind::restart);

    auto mixed = PlistValue::array({PlistValue::dictionary(kind("Sleep")), PlistValue::integer(1)});
    EXPECT_TRUE(model::legacyItem(kind("Submenu", {{"Items", mixed}}))->children.empty());
    EXPECT_TRUE(
        model::legacyItem(kind("Submenu", {{"Items", PlistValue::dictionary(kind("Sleep"))}}))
            ->children.empty());
}

// Unlike the Items of a submenu, a top-level list tolerates elements that are no dictionaries: the
// text and the empty dictionary are skipped and the two valid entries remain in order.
TEST_F(LegacyItemFormatTest, LegacyItemsDropsEntriesThatYieldNoItem) {
    auto items =
        model::legacyItems({PlistValue::dictionary(kind("Sleep")), text("Restart"),
                            PlistValue::dictionary({}), PlistValue::dictionary(kind("Restart"))});
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].kind, MenuItemKind::sleep);
    EXPECT_EQ(items[1].kind, MenuItemKind::restart);
}

// Keys the converter doesn't know are kept as descriptive text, also for nested arrays and
// dictionaries. SystemHotKey, OSVersion and Command are known and therefore left out, even though
// Command has no effect on a Sleep item.
TEST_F(LegacyItemFormatTest, UnrecognisedKeysAreKeptAsTextAndTheKnownOnesDropped) {
    auto item = model::legacyItem(
        kind("Sleep", {{"Extra", PlistValue::integer(3)},
                       {"Note", text("hello")},
                       {"Ratio", PlistValue::real(1.5)},
                       {"Flag", PlistValue::boolean(true)},
                       {"Blob", PlistValue::data({0x0a, 0xff})},
                       {"When", PlistValue::date({0})},
                       {"List", PlistValue::array({PlistValue::integer(1), text("b")})},
                       {"Map", PlistValue::dictionary({{"k", PlistValue::integer(2)}})},
                       {"SystemHotKey", PlistValue::integer(9)},
                       {"OSVersion", text("10.4")},
                       {"Command", text("dokp")}}));
    ASSERT_TRUE(item);
    std::map<std::string, std::string> expected{
        {"Extra", "3"},
        {"Note", "hello"},
        {"Ratio", "1.5"},
        {"Flag", "1"},
        {"Blob", "{length = 2, bytes = 0x0aff}"},
        {"When", "2001-01-01 00:00:00 +0000"},
        {"List", "(1, b)"},
        {"Map", "{k = 2; }"},
    };
    EXPECT_EQ(item->unrecognizedKeys, expected);
}

TEST_F(LegacyItemFormatTest, ItemsNestedTooDeeplyAreDroppedAndTheirSiblingsKept) {
    // A chain of submenus one level deeper than the limit, with a sibling at the deepest level.
    Dictionary innermost = kind("Sleep");
    Dictionary level =
        kind("Submenu", {{"Items", PlistValue::array({PlistValue::dictionary(innermost)})}});
    // Each pass wraps the chain in one more submenu. With a limit of 5, for example, level starts
    // as the submenu meant for depth 5, the passes for 4, 3 and 2 add three more, and top below
    // becomes depth 1.
    for (int depth = model::maximumItemDepth - 1; depth >= 2; --depth)
        level = kind("Submenu", {{"Items", PlistValue::array({PlistValue::dictionary(level)})}});
    // level is now at depth 2; its deepest item (Sleep) would be at depth maximumItemDepth + 1.
    auto top =
        kind("Submenu", {{"Items", PlistValue::array({PlistValue::dictionary(level),
                                                      PlistValue::dictionary(kind("Restart"))})}});
    auto item = model::legacyItem(top);
    ASSERT_TRUE(item);
    ASSERT_EQ(item->children.size(), 2u);
    EXPECT_EQ(item->children[1].kind, MenuItemKind::restart);
    const model::MenuItem* node = &*item;
    int depth = 1;
    // Follows the first child down, counting top as 1. The walk should end at the limit on a
    // submenu whose sole child, Sleep, was dropped.
    while (!node->children.empty()) {
        node = &node->children[0];
        ++depth;
    }
    EXPECT_EQ(depth, model::maximumItemDepth);
    EXPECT_EQ(node->kind, MenuItemKind::submenu);
    // The encoder must accept a tree of exactly the maximum depth, or an imported menu could not
    // be saved.
    EXPECT_TRUE(model::encodePlistItems({*item}));
}

// The location takes its display name from the file on disk, while the Title of the dictionary
// goes to the item. The new bookmark must lead back to the same file.
TEST_F(LegacyItemFormatTest, APathThatResolvesGivesAFreshLocation) {
    auto file = home.write("Read Me.txt", "x");
    auto item = model::legacyItem(
        kind("FSObject", {{"Path", text(file.string())}, {"Title", text("My Title")}}));
    ASSERT_TRUE(item && item->location);
    EXPECT_EQ(item->location->path, file.string());
    EXPECT_EQ(item->location->displayName, "Read Me.txt");
    ASSERT_TRUE(item->location->bookmark);
    EXPECT_EQ(platform::resolveBookmarkData(*item->location->bookmark)->url,
              platform::Url::fileURLWithPath(file.string()));
    EXPECT_EQ(item->title, "My Title");
}

// The application exists only under System/Applications of the simulated root, but the item names
// its old place in /Applications. The stored path is the place where it was found, so later
// lookups need no second search.
TEST_F(LegacyItemFormatTest, AnApplicationThatMovedIsFoundInItsNewFolder) {
    auto moved = root.mkdir(root.path().string() + "/System/Applications/Chess.app");
    auto item = model::legacyItem(kind("FSObject", {{"Path", text("/Applications/Chess.app")}}));
    ASSERT_TRUE(item && item->location);
    EXPECT_EQ(item->location->path, moved.string());
    EXPECT_EQ(item->location->displayName, "Chess.app");
    EXPECT_TRUE(item->location->bookmark);
}

// A file item whose path leads nowhere still gets a location, without a bookmark, so that the user
// can see what it pointed to. Title, or else DisplayName, serves as display name since there is no
// file to ask. A Path that is no text leaves the path unset.
TEST_F(LegacyItemFormatTest, AnUnresolvedPathKeepsThePathAndTheTitle) {
    struct Row {
        const char* name;
        Dictionary item;
        std::optional<std::string> path;
        std::optional<std::string> displayName;
    };
    auto missing = (home.path() / "Gone.txt").string();
    for (auto& row : std::initializer_list<Row>{
             {"missing file", kind("FSObject", {{"Path", text(missing)}, {"Title", text("T")}}),
              missing, "T"},
             {"display name",
              kind("FSObject", {{"Path", text(missing)}, {"DisplayName", text("D")}}), missing,
              "D"},
             {"path not text",
              kind("FSObject", {{"Path", PlistValue::integer(1)}, {"Title", text("T")}}),
              std::nullopt, "T"},
         }) {
        auto item = model::legacyItem(row.item);
        ASSERT_TRUE(item && item->location) << row.name;
        EXPECT_FALSE(item->location->bookmark) << row.name;
        EXPECT_EQ(item->location->path, row.path) << row.name;
        EXPECT_EQ(item->location->displayName, row.displayName) << row.name;
        EXPECT_FALSE(item->location->resolve()) << row.name;
    }
}
