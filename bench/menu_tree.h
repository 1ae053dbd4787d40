#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "model/menu_item.h"

// A menu tree of a size for the benchmarks: submenus of 25 items, mostly files (real ones, in the
// folder), some commands, every fifth item with a shortcut.
inline std::vector<model::MenuItem> makeTree(int size, const std::filesystem::path& folder) {
    using model::MenuItem;
    using model::MenuItemKind;
    std::vector<MenuItem> tree;
    int count = 0;
    while (count < size) {
        MenuItem group(MenuItemKind::submenu);
        group.title = "Group " + std::to_string(count);
        ++count;
        for (int i = 0; i < 24 && count < size; ++i, ++count) {
            MenuItem item(count % 6 == 0 ? MenuItemKind::sleep : MenuItemKind::fsObject);
            if (item.kind == MenuItemKind::fsObject) {
                auto path = folder / ("Document " + std::to_string(count) + ".txt");
                std::ofstream(path) << "x";
                // Only a path: the first commit gives every location its bookmark.
                item.location = model::ItemLocation{std::nullopt, path.string(), std::nullopt};
            }
            if (count % 5 == 0)
                item.keyEquivalent = model::KeyEquivalentSpec{
                    model::KeyEquivalentSpec::Trigger::character(std::string(1, 'A' + count % 26)),
                    count % 2 == 0, count % 3 == 0, count % 7 == 0, false};
            group.children.push_back(std::move(item));
        }
        tree.push_back(std::move(group));
    }
    return tree;
}
