/*
 * Defines the node that the menu tree is made of. An item owns its children by value, so copying
 * it copies the whole subtree, ids included.
 */
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/item_location.h"
#include "model/key_equivalent.h"
#include "model/menu_item_kind.h"
#include "platform/text/uuid.h"

namespace model {

// One node of the user's menu tree.
struct MenuItem {
    explicit MenuItem(MenuItemKind kind) : kind(std::move(kind)) {}

    // Each newly constructed item draws its own id; the decoder of stored items replaces it with
    // the stored one.
    platform::Uuid id = platform::Uuid::random();
    MenuItemKind kind;
    std::optional<std::string> title;
    std::vector<MenuItem> children;
    std::optional<ItemLocation> location;
    std::optional<KeyEquivalentSpec> keyEquivalent;
    bool isHidden = false;
    std::optional<std::int64_t> scanDepth;
    std::map<std::string, std::string> unrecognizedKeys;

    std::string displayTitle() const;
    bool containsItem(const platform::Uuid& itemID) const;

    friend bool operator==(const MenuItem& a, const MenuItem& b);
    std::size_t hash() const;
};

} // namespace model

template <>
struct std::hash<model::MenuItem> {
    std::size_t operator()(const model::MenuItem& value) const { return value.hash(); }
};
