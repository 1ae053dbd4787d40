/*
 * Builds a fixed menu of eight items, each made from its kind alone, with separators dividing it
 * into groups of one, two and three.
 */
#include "model/stored_menu.h"

namespace model::stored_menu {

std::vector<MenuItem> fallbackMenu() {
    std::vector<MenuItem> items;
    for (auto kind :
         {MenuItemKind::aboutThisMac, MenuItemKind::separator, MenuItemKind::simpleSystemPrefs,
          MenuItemKind::customizePomodeckRevela, MenuItemKind::separator, MenuItemKind::sleep,
          MenuItemKind::restart, MenuItemKind::shutdown})
        items.emplace_back(kind);
    return items;
}

} // namespace model::stored_menu
