#include <gtest/gtest.h>

#include "model/menu_item_coding.h"
#include "model/stored_menu.h"
#include "support/sim_test.h"

using model::MenuItemKind;

class StoredMenuTest : public SimTest {};

TEST_F(StoredMenuTest, FallbackMenuHasEightPlainItemsWithNewIds) {
    auto menu = model::stored_menu::fallbackMenu();
    std::vector<MenuItemKind> kinds;
    for (auto& item : menu) {
        kinds.push_back(item.kind);
        EXPECT_FALSE(item.title);
        EXPECT_FALSE(item.location);
        EXPECT_FALSE(item.keyEquivalent);
        EXPECT_TRUE(item.children.empty());
    }
    EXPECT_EQ(kinds, (std::vector<MenuItemKind>{MenuItemKind::aboutThisMac, MenuItemKind::separator,
                                                MenuItemKind::simpleSystemPrefs,
                                                MenuItemKind::customizePomodeckRevela,
                                                MenuItemKind::separator, MenuItemKind::sleep,
                                                MenuItemKind::restart, MenuItemKind::shutdown}));
    EXPECT_NE(menu[0].id, model::stored_menu::fallbackMenu()[0].id);
    EXPECT_NE(menu[1].id, menu[4].id);
}

namespace {

std::vector<model::MenuItem> sampleMenu() {
    model::MenuItem folder(MenuItemKind::fsObject);
    folder.title = "Downloads";
    folder.location =
        model::ItemLocation{std::vector<std::uint8_t>{9, 8, 7}, "/Users/me/Downloads", "Downloads"};
    folder.keyEquivalent =
        model::KeyEquivalentSpec{model::KeyEquivalentSpec::Trigger::character("K")};
    folder.scanDepth = 2;
    folder.unrecognizedKeys = {{"Extra", "3"}};
    model::MenuItem submenu(MenuItemKind::submenu);
    submenu.children = {folder, model::MenuItem(MenuItemKind::unknownKind("Bogus"))};
    return {submenu, model::MenuItem(MenuItemKind::separator)};
}

} // namespace

TEST_F(StoredMenuTest, EncodedMenuIsAnArrayThatDecodesToTheSameItems) {
    auto menu = sampleMenu();
    auto stored = model::stored_menu::encodeMenu(menu);
    ASSERT_TRUE(stored) << stored.error().description;
    ASSERT_TRUE(stored->asArray());
    EXPECT_EQ(stored->asArray()->size(), 2u);
    auto back = model::stored_menu::decodeMenu(*stored);
    ASSERT_TRUE(back) << back.error().description;
    EXPECT_EQ(*back, menu);
}

TEST_F(StoredMenuTest, EncodeMenuRefusesATreeNestedTooDeeply) {
    model::MenuItem item(MenuItemKind::submenu);
    for (int depth = 1; depth <= model::maximumItemDepth; ++depth) {
        model::MenuItem parent(MenuItemKind::submenu);
        parent.children.push_back(std::move(item));
        item = std::move(parent);
    }
    auto refused = model::stored_menu::encodeMenu({item});
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().description.empty());
    EXPECT_TRUE(model::stored_menu::encodeMenu({item.children[0]}));
}

TEST_F(StoredMenuTest, OneItemWithoutUnrecognizedKeysFailsTheWholeStoredArray) {
    auto stored = *model::stored_menu::encodeMenu(sampleMenu());
    (*stored.asArray())[1].asDictionary()->erase("unrecognizedKeys");
    EXPECT_FALSE(model::stored_menu::decodeMenu(stored));
    EXPECT_FALSE(model::stored_menu::decodeMenu(platform::PlistValue::dictionary()));
    EXPECT_FALSE(model::stored_menu::decodeMenu(
        platform::PlistValue::array({platform::PlistValue::integer(1)})));
    EXPECT_EQ(model::stored_menu::decodeMenu(platform::PlistValue::array())->size(), 0u);
}
