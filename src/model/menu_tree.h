#pragma once

#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "model/menu_insertion_point.h"
#include "model/menu_item.h"
#include "model/menu_item_coding.h"

// Reading and editing a menu tree as a value. Searches run depth first, each item before its
// children, siblings in order; the first item with an id is the one meant.
namespace model {

using ItemIDSet = std::unordered_set<platform::Uuid>;

const MenuItem* findItem(const std::vector<MenuItem>& items, const platform::Uuid& id);

// The parent (none for parentID's own level) and index of the first item with the id.
std::optional<MenuInsertionPoint> positionOfItem(const std::vector<MenuItem>& items,
                                                 const std::optional<platform::Uuid>& parentID,
                                                 const platform::Uuid& id);

// The top level for none; the children of the item with that id; empty when there is none.
std::span<const MenuItem> childrenOf(const std::vector<MenuItem>& items,
                                     const std::optional<platform::Uuid>& parent);

// Where each item of a tree stands, found by id without a search; the answers are the
// searches' above. Valid while the tree's items stay where they are: edits in place keep them.
class ItemPlaces {
public:
    explicit ItemPlaces(const std::vector<MenuItem>& items);

    const MenuItem* find(const platform::Uuid& id) const;
    std::optional<MenuInsertionPoint> position(const platform::Uuid& id) const;
    // The indexes from the top level down to the item; empty when it is not in the tree.
    std::vector<std::size_t> path(const platform::Uuid& id) const;

private:
    struct Place {
        const MenuItem* item;
        std::ptrdiff_t parent; // into places_; -1 for the top level
        std::size_t index;
    };
    void add(const std::vector<MenuItem>& level, std::ptrdiff_t parent);
    const Place* place(const platform::Uuid& id) const;

    std::vector<Place> places_;
    std::unordered_map<platform::Uuid, std::size_t> byID_;
};

// Inside a selected submenu (or any item with children) at the end, else right after the
// selected item; the end of the top level without a selection in the tree.
MenuInsertionPoint insertionPointForSelection(const std::vector<MenuItem>& items,
                                              const std::optional<platform::Uuid>& selected);
MenuInsertionPoint insertionPointForSelection(const ItemPlaces& places,
                                              const std::optional<platform::Uuid>& selected);

// The items without every item whose id is in the set, at any depth, subtrees included.
std::vector<MenuItem> removeItemsRecursively(const ItemIDSet& ids, std::vector<MenuItem> items);

// Applies the edit to the first item with the id; false when there is none.
bool modifyItem(const platform::Uuid& id, std::vector<MenuItem>& items,
                const std::function<void(MenuItem&)>& edit);

// The number of levels an item spans: 1 for an item without children.
int itemHeight(const MenuItem& item);

struct MenuInsertion {
    std::vector<MenuItem> items;
    // The ids the inserted items carry in the tree, in order.
    std::vector<platform::Uuid> insertedIDs;
};

// The tree with the new items inserted at the point. An inserted node whose id is already in
// the tree, or earlier in the batch, gets a new random id. None when nothing is to change: no
// new items, a parent that is not in the tree, or nesting deeper than maximumItemDepth.
std::optional<MenuInsertion> insertingItems(std::vector<MenuItem> items,
                                            std::vector<MenuItem> newItems,
                                            const MenuInsertionPoint& point);

// The tree with the items of the ids moved to the point, which names a gap as the level looked
// before the move. An item inside another moved item travels with it. None when nothing is to
// change: no item found, a move into a moved item itself or its descendants, a parent that is
// not in the tree, or nesting deeper than maximumItemDepth.
std::optional<std::vector<MenuItem>> movingItems(const std::vector<MenuItem>& items,
                                                 std::span<const platform::Uuid> ids,
                                                 MenuInsertionPoint point);

struct MenuDeletion {
    std::vector<MenuItem> items;
    // The next sibling, else the previous one, else none.
    std::optional<platform::Uuid> nextSelection;
};

// The tree without the item of the id; none when it is not in the tree.
std::optional<MenuDeletion> deletingItem(const std::vector<MenuItem>& items,
                                         const platform::Uuid& id);

} // namespace model
