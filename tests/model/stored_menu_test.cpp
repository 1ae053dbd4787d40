#include <gtest/gtest.h>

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
