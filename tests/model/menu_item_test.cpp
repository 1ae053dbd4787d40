/*
 * Checks a menu item as a plain value that is built, copied, compared and hashed, without a store
 * around it. Construction gives an item an id of its own, while a copy keeps the id, and the tests
 * of equality and of subtree search rely on that difference. Equality and hash are tested side by
 * side because equal items must hash alike, even when their texts use different code points.
 */
#include <functional>
#include <gtest/gtest.h>

#include "model/menu_item.h"
#include "support/sim_test.h"

using model::ItemLocation;
using model::KeyEquivalentSpec;
using model::MenuItem;
using model::MenuItemKind;

class MenuItemTest : public SimTest {};

TEST_F(MenuItemTest, MadeInCodeWithDefaults) {
    MenuItem a(MenuItemKind::submenu);
    MenuItem b(MenuItemKind::submenu);
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.title);
    EXPECT_TRUE(a.children.empty());
    EXPECT_FALSE(a.location);
    EXPECT_FALSE(a.keyEquivalent);
    EXPECT_FALSE(a.isHidden);
    EXPECT_FALSE(a.scanDepth);
    EXPECT_TRUE(a.unrecognizedKeys.empty());
}

// An empty title or location name counts as absent, just like an unset one. Title "" with name
// "Mail.app" gives "Mail.app"; with both empty, the text comes from the kind. The path is no
// fallback: "/x" without a display name still gives "Untitled Submenu".
TEST_F(MenuItemTest, DisplayTitleFallsBackFromTitleToLocationNameToKind) {
    struct Row {
        std::optional<std::string> title;
        std::optional<ItemLocation> location;
        const char* shown;
    };
    ItemLocation named{std::nullopt, "/Applications/Mail.app", "Mail.app"};
    ItemLocation emptyName{std::nullopt, "/x", ""};
    ItemLocation noName{std::nullopt, "/x", std::nullopt};
    for (auto& row : std::initializer_list<Row>{
             {"Mine", named, "Mine"},
             {"", named, "Mail.app"},
             {std::nullopt, named, "Mail.app"},
             {"", emptyName, "Untitled Submenu"},
             {"", noName, "Untitled Submenu"},
             {"", std::nullopt, "Untitled Submenu"},
             {std::nullopt, std::nullopt, "Untitled Submenu"},
         }) {
        MenuItem item(MenuItemKind::submenu);
        item.title = row.title;
        item.location = row.location;
        EXPECT_EQ(item.displayTitle(), row.shown);
    }
}

TEST_F(MenuItemTest, ContainsItemSearchesTheWholeSubtree) {
    MenuItem root(MenuItemKind::submenu);
    MenuItem middle(MenuItemKind::submenu);
    MenuItem leaf(MenuItemKind::sleep);
    MenuItem sibling(MenuItemKind::restart);
    auto leafID = leaf.id;
    // push_back stores copies, so middle must receive leaf before root receives middle; a leaf
    // added to middle later would be missing from root.
    middle.children.push_back(leaf);
    root.children.push_back(sibling);
    root.children.push_back(middle);
    EXPECT_TRUE(root.containsItem(root.id));
    EXPECT_TRUE(root.containsItem(leafID));
    EXPECT_TRUE(root.containsItem(sibling.id));
    EXPECT_FALSE(middle.containsItem(sibling.id));
    EXPECT_FALSE(MenuItem(MenuItemKind::sleep).containsItem(leafID));
}

TEST_F(MenuItemTest, EqualityAndHashingCoverEveryField) {
    MenuItem base(MenuItemKind::fsObject);
    // Fills the optional fields and both containers, so that the changes below have something to
    // clear or alter. Those that reach through location, bookmark or keyEquivalent would otherwise
    // dereference an empty optional.
    base.title = "Title";
    base.children.push_back(MenuItem(MenuItemKind::separator));
    base.location = ItemLocation{std::vector<std::uint8_t>{1, 2}, "/a", "a"};
    base.keyEquivalent = KeyEquivalentSpec{KeyEquivalentSpec::Trigger::character("K")};
    base.scanDepth = 2;
    base.unrecognizedKeys = {{"Extra", "3"}};

    MenuItem same = base;
    EXPECT_EQ(base, same);
    EXPECT_EQ(base.hash(), same.hash());

    std::vector<std::function<void(MenuItem&)>> changes = {
        [](MenuItem& m) { m.id = platform::Uuid::random(); },
        [](MenuItem& m) { m.kind = MenuItemKind::submenu; },
        [](MenuItem& m) { m.title = std::nullopt; },
        [](MenuItem& m) { m.title = ""; },
        [](MenuItem& m) { m.children.clear(); },
        [](MenuItem& m) { m.children[0].isHidden = true; },
        [](MenuItem& m) { m.location = std::nullopt; },
        [](MenuItem& m) { m.location->bookmark->push_back(3); },
        [](MenuItem& m) { m.location->displayName = std::nullopt; },
        [](MenuItem& m) { m.keyEquivalent = std::nullopt; },
        [](MenuItem& m) { m.keyEquivalent->shift = true; },
        [](MenuItem& m) { m.isHidden = true; },
        [](MenuItem& m) { m.scanDepth = std::nullopt; },
        [](MenuItem& m) { m.scanDepth = 3; },
        [](MenuItem& m) { m.unrecognizedKeys.clear(); },
        [](MenuItem& m) { m.unrecognizedKeys["Extra"] = "4"; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        MenuItem changed = base;
        changes[i](changed);
        EXPECT_NE(base, changed) << "change " << i;
        EXPECT_NE(base.hash(), changed.hash()) << "change " << i;
    }
}

TEST_F(MenuItemTest, CanonicallyEquivalentTextsCompareEqual) {
    MenuItem a(MenuItemKind::submenu);
    a.title = "Caf\u00e9";
    a.unrecognizedKeys = {{"Caf\u00e9", "\u00e9t\u00e9"}};
    a.location = ItemLocation{std::nullopt, "/Caf\u00e9", "Caf\u00e9"};
    // The copy keeps the id, which equality covers; two items built separately would differ
    // whatever their texts.
    MenuItem b = a;
    // The accent is now a code point of its own after the e. In UTF-8 the title has 6 bytes
    // instead of 5, yet it must count as the same text, and so must map keys, map values, path and
    // display name.
    b.title = "Cafe\u0301";
    b.unrecognizedKeys = {{"Cafe\u0301", "e\u0301te\u0301"}};
    b.location = ItemLocation{std::nullopt, "/Cafe\u0301", "Cafe\u0301"};
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.hash(), b.hash());
}
