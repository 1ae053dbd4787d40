/*
 * Searches and edits menu trees held as nested vectors of items. The editing functions build and
 * return a new tree, or nothing when the edit cannot be made, so a caller can drop a failed edit
 * without undoing anything; modifyItem alone changes the caller's tree. Inserting and moving share
 * insertAt, which checks the parent and the depth before it touches the tree. ItemPlaces walks a
 * tree once and then answers the same lookups by id from its index.
 */
#include "model/menu_tree.h"

#include <algorithm>
#include <iterator>

namespace model {

using platform::Uuid;

namespace {

// The first item with the id, and its level (1 for the top level).
MenuItem* findItemAndLevel(std::vector<MenuItem>& items, const Uuid& id, int level,
                           int& foundLevel) {
    // The level travels down with the recursion and is written only on a match, so foundLevel is
    // meaningless when the result is null.
    for (auto& item : items) {
        if (item.id == id) {
            foundLevel = level;
            return &item;
        }
        if (auto* found = findItemAndLevel(item.children, id, level + 1, foundLevel))
            return found;
    }
    return nullptr;
}

// Inserts the items at the point as an edit does; false when the parent is not in the tree or
// the result would nest too deep.
bool insertAt(std::vector<MenuItem>& items, std::vector<MenuItem> newItems,
              const MenuInsertionPoint& point) {
    std::vector<MenuItem>* level = &items;
    int levelNumber = 1;
    if (point.parent) {
        int parentLevel = 0;
        auto* parent = findItemAndLevel(items, *point.parent, 1, parentLevel);
        if (!parent)
            return false;
        level = &parent->children;
        levelNumber = parentLevel + 1;
    }
    // The tallest new item decides. Under a parent at level 2, an item of height 2 starts at level
    // 3 and reaches level 3 - 1 + 2 = 4, which must not exceed maximumItemDepth.
    int tallest = 0;
    for (const auto& item : newItems)
        tallest = std::max(tallest, itemHeight(item));
    if (levelNumber - 1 + tallest > maximumItemDepth)
        return false;
    auto count = static_cast<std::ptrdiff_t>(level->size());
    // No index means the end. Others are clamped: in a level of 4 items, -1 becomes 0 and 9
    // becomes 4, so the iterator stays in range.
    auto position = point.index ? std::clamp<std::ptrdiff_t>(*point.index, 0, count) : count;
    level->insert(level->begin() + position, std::make_move_iterator(newItems.begin()),
                  std::make_move_iterator(newItems.end()));
    return true;
}

void collectIDs(const std::vector<MenuItem>& items, ItemIDSet& ids) {
    for (const auto& item : items) {
        ids.insert(item.id);
        collectIDs(item.children, ids);
    }
}

// Gives every node whose id is taken a fresh one, and takes the ids it leaves.
void makeIDsUnique(std::vector<MenuItem>& items, ItemIDSet& taken) {
    for (auto& item : items) {
        // A failed insert means the id is taken, so the loop draws new ids until one goes in. Of
        // two equal ids within a batch, the first one visited keeps its own.
        while (!taken.insert(item.id).second)
            item.id = Uuid::random();
        makeIDsUnique(item.children, taken);
    }
}

} // namespace

const MenuItem* findItem(const std::vector<MenuItem>& items, const Uuid& id) {
    for (const auto& item : items) {
        if (item.id == id)
            return &item;
        if (const auto* found = findItem(item.children, id))
            return found;
    }
    return nullptr;
}

// Callers start with no parentID; each step down passes the id of the item entered, so a match
// reports its direct parent. The index is filled in on every match, and callers dereference it
// unchecked.
std::optional<MenuInsertionPoint> positionOfItem(const std::vector<MenuItem>& items,
                                                 const std::optional<Uuid>& parentID,
                                                 const Uuid& id) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].id == id)
            return MenuInsertionPoint{parentID, static_cast<std::ptrdiff_t>(i)};
        if (auto position = positionOfItem(items[i].children, items[i].id, id))
            return position;
    }
    return std::nullopt;
}

std::span<const MenuItem> childrenOf(const std::vector<MenuItem>& items,
                                     const std::optional<Uuid>& parent) {
    if (!parent)
        return items;
    if (const auto* item = findItem(items, *parent))
        return item->children;
    return {};
}

namespace {

// Shared by both forms of insertionPointForSelection, so searching the tree and using the index
// give the same answer. An item with index 2 that is no submenu and has no children gives index 3
// under the same parent.
MenuInsertionPoint insertionPointAt(const MenuItem* item,
                                    const std::optional<MenuInsertionPoint>& position) {
    if (!position || !item)
        return MenuInsertionPoint::topLevelEnd;
    if (item->kind == MenuItemKind::submenu || !item->children.empty())
        return {item->id, std::nullopt};
    return {position->parent, *position->index + 1};
}

} // namespace

MenuInsertionPoint insertionPointForSelection(const std::vector<MenuItem>& items,
                                              const std::optional<Uuid>& selected) {
    if (!selected)
        return MenuInsertionPoint::topLevelEnd;
    return insertionPointAt(findItem(items, *selected),
                            positionOfItem(items, std::nullopt, *selected));
}

MenuInsertionPoint insertionPointForSelection(const ItemPlaces& places,
                                              const std::optional<Uuid>& selected) {
    if (!selected)
        return MenuInsertionPoint::topLevelEnd;
    return insertionPointAt(places.find(*selected), places.position(*selected));
}

ItemPlaces::ItemPlaces(const std::vector<MenuItem>& items) {
    add(items, -1);
}

void ItemPlaces::add(const std::vector<MenuItem>& level, std::ptrdiff_t parent) {
    for (std::size_t i = 0; i < level.size(); ++i) {
        // The slot number is taken before the push and handed to the children as their parent. A
        // number stays right when places_ grows and moves its elements; a pointer would not.
        auto at = places_.size();
        places_.push_back({&level[i], parent, i});
        // Each item before its children: the first item with an id is the one kept.
        byID_.try_emplace(level[i].id, at);
        add(level[i].children, static_cast<std::ptrdiff_t>(at));
    }
}

const ItemPlaces::Place* ItemPlaces::place(const Uuid& id) const {
    auto found = byID_.find(id);
    return found == byID_.end() ? nullptr : &places_[found->second];
}

const MenuItem* ItemPlaces::find(const Uuid& id) const {
    const auto* found = place(id);
    return found ? found->item : nullptr;
}

std::optional<MenuInsertionPoint> ItemPlaces::position(const Uuid& id) const {
    const auto* found = place(id);
    if (!found)
        return std::nullopt;
    // A parent of -1 leaves this empty, which is how an insertion point names the top level.
    std::optional<Uuid> parent;
    if (found->parent >= 0)
        parent = places_[static_cast<std::size_t>(found->parent)].item->id;
    return MenuInsertionPoint{parent, static_cast<std::ptrdiff_t>(found->index)};
}

std::vector<std::size_t> ItemPlaces::path(const Uuid& id) const {
    std::vector<std::size_t> path;
    // Climbs from the item to the top level, so the indexes come out deepest first and are
    // reversed afterwards. The third child of the first top-level item collects 2, 0 and returns
    // 0, 2.
    for (const auto* at = place(id); at;
         at = at->parent >= 0 ? &places_[static_cast<std::size_t>(at->parent)] : nullptr)
        path.push_back(at->index);
    std::reverse(path.begin(), path.end());
    return path;
}

std::vector<MenuItem> removeItemsRecursively(const ItemIDSet& ids, std::vector<MenuItem> items) {
    if (ids.empty())
        return items;
    // Erasing an item takes its whole subtree with it, so only the children of the remaining items
    // need a visit.
    std::erase_if(items, [&](const MenuItem& item) { return ids.contains(item.id); });
    for (auto& item : items)
        if (!item.children.empty())
            item.children = removeItemsRecursively(ids, std::move(item.children));
    return items;
}

// The edit runs at most once and directly on the caller's tree. It should leave the sibling
// vectors alone if an ItemPlaces of that tree is still in use.
bool modifyItem(const Uuid& id, std::vector<MenuItem>& items,
                const std::function<void(MenuItem&)>& edit) {
    int level = 0;
    auto* item = findItemAndLevel(items, id, 1, level);
    if (!item)
        return false;
    edit(*item);
    return true;
}

int itemHeight(const MenuItem& item) {
    // Stays 0 for an item without children, giving height 1; a submenu that holds one plain item
    // has height 2.
    int tallestChild = 0;
    for (const auto& child : item.children)
        tallestChild = std::max(tallestChild, itemHeight(child));
    return tallestChild + 1;
}

std::optional<MenuInsertion> insertingItems(std::vector<MenuItem> items,
                                            std::vector<MenuItem> newItems,
                                            const MenuInsertionPoint& point) {
    if (newItems.empty())
        return std::nullopt;
    ItemIDSet taken;
    collectIDs(items, taken);
    // Ids are settled before they are recorded and before the items are moved into the tree, so
    // the returned ids are the ones the tree carries. Descendants get unique ids as well, but only
    // the top items of the batch are reported.
    makeIDsUnique(newItems, taken);
    std::vector<Uuid> insertedIDs;
    insertedIDs.reserve(newItems.size());
    for (const auto& item : newItems)
        insertedIDs.push_back(item.id);
    if (!insertAt(items, std::move(newItems), point))
        return std::nullopt;
    return MenuInsertion{std::move(items), std::move(insertedIDs)};
}

std::optional<std::vector<MenuItem>> movingItems(const std::vector<MenuItem>& items,
                                                 std::span<const Uuid> ids,
                                                 MenuInsertionPoint point) {
    // These pointers look into the caller's tree, which stays unchanged throughout; the removal
    // further down works on a copy.
    std::vector<const MenuItem*> moved;
    for (const auto& id : ids) {
        const auto* item = findItem(items, id);
        // A repeated id would insert its item twice.
        if (item && std::ranges::find(moved, item) == moved.end())
            moved.push_back(item);
    }
    std::vector<const MenuItem*> kept;
    // Drops each item that lies inside another moved one, since its ancestor already brings it
    // along. With a submenu and its child both selected, only the submenu is kept. The id
    // comparison stops an item from counting as its own container.
    for (const auto* item : moved) {
        bool inside = std::ranges::any_of(moved, [&](const MenuItem* other) {
            return other->id != item->id && other->containsItem(item->id);
        });
        if (!inside)
            kept.push_back(item);
    }
    if (kept.empty())
        return std::nullopt;
    // Such a parent would be gone once the moved items are taken out, leaving no place to put them
    // back.
    if (point.parent && std::ranges::any_of(kept, [&](const MenuItem* item) {
            return item->containsItem(*point.parent);
        }))
        return std::nullopt;

    ItemIDSet keptIDs;
    for (const auto* item : kept)
        keptIDs.insert(item->id);
    // The index counts the level with the moved items still in it, so those standing before the
    // gap are subtracted. Moving A and C to index 3 in A, B, C, D finds two before the gap and
    // gives index 1; the rest is B, D and the result is B, A, C, D.
    if (point.index && *point.index > 0) {
        auto level = childrenOf(items, point.parent);
        // An index past the end counts over the whole level; insertAt later clamps what is left of
        // it.
        auto before = std::min<std::size_t>(static_cast<std::size_t>(*point.index), level.size());
        auto count = std::count_if(level.begin(), level.begin() + before,
                                   [&](const MenuItem& item) { return keptIDs.contains(item.id); });
        *point.index -= count;
    }

    // The copies follow the order of the ids passed in, not their order in the tree, and land next
    // to each other.
    std::vector<MenuItem> keptItems;
    keptItems.reserve(kept.size());
    for (const auto* item : kept)
        keptItems.push_back(*item);
    auto result = removeItemsRecursively(keptIDs, items);
    // Uses insertAt directly instead of insertingItems, so the moved items keep their ids. Depth
    // is measured in the tree without them.
    if (!insertAt(result, std::move(keptItems), point))
        return std::nullopt;
    return result;
}

std::optional<MenuDeletion> deletingItem(const std::vector<MenuItem>& items, const Uuid& id) {
    auto position = positionOfItem(items, std::nullopt, id);
    if (!position)
        return std::nullopt;
    auto siblings = childrenOf(items, position->parent);
    auto i = static_cast<std::size_t>(*position->index);
    // Chosen from the siblings as they are before the removal. In A, B, C, deleting B selects C,
    // deleting C selects B, and deleting an only child selects nothing.
    std::optional<Uuid> next;
    if (i + 1 < siblings.size())
        next = siblings[i + 1].id;
    else if (i >= 1 && i - 1 < siblings.size())
        next = siblings[i - 1].id;
    return MenuDeletion{removeItemsRecursively({id}, items), next};
}

} // namespace model
