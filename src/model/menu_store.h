#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/key_equivalent.h"
#include "model/menu_insertion_point.h"
#include "model/menu_item.h"
#include "model/menu_tree.h"
#include "platform/observation.h"
#include "platform/plist/property_list.h"
#include "platform/text/uuid.h"

namespace platform {
class UserDefaults;
}

namespace model {

class HotkeyCenter;

// Owns the user's menu tree for the run. Every structural edit is committed at once: locations
// are resolved again, the tree is saved and the hot keys are registered anew. Observable
// (items, unresolvedItemIDs); main thread only.
class MenuStore {
public:
    // The user default that holds the menu.
    static inline const std::string menuKey = "Menu";

    // Loads the menu from the defaults (or the default menu).
    MenuStore(platform::UserDefaults& defaults, HotkeyCenter& hotkeyCenter);
    MenuStore(const MenuStore&) = delete;
    MenuStore& operator=(const MenuStore&) = delete;

    // The top level of the tree, in menu order.
    const std::vector<MenuItem>& items() const;
    // The items whose location did not resolve at the last resolution pass.
    const ItemIDSet& unresolvedItemIDs() const;
    platform::UserDefaults& defaults() const { return defaults_; }

    const MenuItem* findItem(const platform::Uuid& id) const;
    // Where every item stands, kept until the tree next changes: finds items without a search.
    const ItemPlaces& places() const;
    std::span<const MenuItem> childrenOf(const std::optional<platform::Uuid>& parent) const;
    MenuInsertionPoint
    insertionPointForSelection(const std::optional<platform::Uuid>& selected) const;

    // Returns the ids the inserted items carry (a copy of an item already in the tree gets new
    // ones); empty when nothing was inserted.
    std::vector<platform::Uuid> insertItems(std::vector<MenuItem> newItems,
                                            const MenuInsertionPoint& point);
    void removeItems(const ItemIDSet& ids);
    // Returns the id to select next: the next sibling, else the previous one, else none.
    std::optional<platform::Uuid> deleteItem(const platform::Uuid& id);
    void moveItems(std::span<const platform::Uuid> ids, const MenuInsertionPoint& point);
    void setKeyEquivalent(const platform::Uuid& id, std::optional<KeyEquivalentSpec> shortcut);
    // Saves only: a title takes no resolution and no hot-key registration.
    void setTitle(const platform::Uuid& id, std::optional<std::string> title);
    void commitItems(std::vector<MenuItem> newItems);

private:
    enum Property { itemsProperty, unresolvedItemIDsProperty };

    void load();
    void save();
    void resolveLocations();
    static void resolveLocationsRecursively(std::vector<MenuItem>& items, ItemIDSet& unresolved);

    mutable platform::ObservationRegistrar registrar_;
    std::vector<MenuItem> items_;
    // Made on first need after each replacement of items_.
    mutable std::optional<ItemPlaces> places_;
    ItemIDSet unresolvedItemIDs_;
    platform::UserDefaults& defaults_;
    HotkeyCenter& hotkeyCenter_;
    // The stored menu could not be read at load, and no save has kept a copy of it yet.
    bool menuUnreadable_ = false;
};

} // namespace model
