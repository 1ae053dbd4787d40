#pragma once

#include <string>
#include <vector>

#include "model/menu_item.h"

// Menu items as the settings tests write them.
namespace menu_items {

inline model::MenuItem item(model::MenuItemKind kind, const std::string& title = "",
                            std::vector<model::MenuItem> children = {}) {
    model::MenuItem made(std::move(kind));
    if (!title.empty())
        made.title = title;
    made.children = std::move(children);
    return made;
}

inline model::MenuItem submenu(const std::string& title,
                               std::vector<model::MenuItem> children = {}) {
    return item(model::MenuItemKind::submenu, title, std::move(children));
}

// The titles of a level, as the outline shows them.
inline std::vector<std::string> titles(const std::vector<model::MenuItem>& items) {
    std::vector<std::string> result;
    for (const auto& i : items)
        result.push_back(i.displayTitle());
    return result;
}

} // namespace menu_items
