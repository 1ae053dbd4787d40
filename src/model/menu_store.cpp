/*
 * Holds the live menu tree and keeps the user defaults, the observers and the hot-key center in
 * step with it. The constructor loads the stored tree or the default one. After that, structural
 * and shortcut edits build a whole new tree and hand it to commitItems, which swaps it in,
 * resolves locations, saves and reloads the hot keys. A title change instead edits the tree in
 * place and only notifies and saves. Id lookups share a lazily built cache that points into the
 * current tree.
 */
#include "model/menu_store.h"

#include "model/hotkey_center.h"
#include "model/stored_menu.h"
#include "platform/defaults/user_defaults.h"
#include "platform/log.h"

namespace model {

using platform::Uuid;

MenuStore::MenuStore(platform::UserDefaults& defaults, HotkeyCenter& hotkeyCenter)
    : defaults_(defaults), hotkeyCenter_(hotkeyCenter) {
    load();
}

const std::vector<MenuItem>& MenuStore::items() const {
    registrar_.access(itemsProperty);
    return items_;
}

const ItemIDSet& MenuStore::unresolvedItemIDs() const {
    registrar_.access(unresolvedItemIDsProperty);
    return unresolvedItemIDs_;
}

const MenuItem* MenuStore::findItem(const Uuid& id) const {
    return places().find(id);
}

const ItemPlaces& MenuStore::places() const {
    // Read through items(), so that a caller is told when the tree changes.
    const auto& items = this->items();
    // The cached places hold pointers into items_, so whatever replaces that vector must reset the
    // cache before the next lookup.
    if (!places_)
        places_.emplace(items);
    return *places_;
}

// The span looks into the live tree and must not be kept across a commit. An unknown parent gives
// an empty span, just as an item without children does.
std::span<const MenuItem> MenuStore::childrenOf(const std::optional<Uuid>& parent) const {
    if (!parent)
        return items();
    const auto* item = findItem(*parent);
    return item ? std::span<const MenuItem>(item->children) : std::span<const MenuItem>();
}

MenuInsertionPoint
MenuStore::insertionPointForSelection(const std::optional<Uuid>& selected) const {
    return model::insertionPointForSelection(places(), selected);
}

std::vector<Uuid> MenuStore::insertItems(std::vector<MenuItem> newItems,
                                         const MenuInsertionPoint& point) {
    auto insertion = insertingItems(items_, std::move(newItems), point);
    if (!insertion)
        return {};
    commitItems(std::move(insertion->items));
    return std::move(insertion->insertedIDs);
}

void MenuStore::removeItems(const ItemIDSet& ids) {
    if (ids.empty())
        return;
    // Only an empty set skips the commit; ids that match nothing still cause a full one.
    commitItems(removeItemsRecursively(ids, items_));
}

std::optional<Uuid> MenuStore::deleteItem(const Uuid& id) {
    auto deletion = deletingItem(items_, id);
    if (!deletion)
        return std::nullopt;
    commitItems(std::move(deletion->items));
    return deletion->nextSelection;
}

void MenuStore::moveItems(std::span<const Uuid> ids, const MenuInsertionPoint& point) {
    if (auto moved = movingItems(items_, ids, point))
        commitItems(std::move(*moved));
}

void MenuStore::setKeyEquivalent(const Uuid& id, std::optional<KeyEquivalentSpec> shortcut) {
    // Edits a copy, so an unknown id leaves the live tree alone, while a known one goes through
    // the full commit that registers the new shortcut.
    auto edited = items_;
    if (modifyItem(id, edited, [&](MenuItem& item) { item.keyEquivalent = std::move(shortcut); }))
        commitItems(std::move(edited));
}

void MenuStore::setTitle(const Uuid& id, std::optional<std::string> title) {
    // An empty title is stored as no title at all.
    if (title && title->empty())
        title.reset();
    // No item changes its place in memory here, so the cached places stay valid without a reset.
    bool found = modifyItem(id, items_, [&](MenuItem& item) { item.title = std::move(title); });
    registrar_.changed(itemsProperty);
    if (found)
        save();
}

void MenuStore::commitItems(std::vector<MenuItem> newItems) {
    // No comparison with the old tree: the resolution pass that follows notifies in any case.
    items_ = std::move(newItems);
    // Must come before the resolution pass, which notifies observers: the old places point into
    // the tree just replaced.
    places_.reset();
    resolveLocations();
    // Saved after resolution so that refreshed locations are stored too; the hot-key center then
    // gets the same final tree.
    save();
    hotkeyCenter_.menuItems = items_;
    hotkeyCenter_.reload();
}

void MenuStore::load() {
    std::optional<std::vector<MenuItem>> stored;
    // With no stored value the default menu is used and menuUnreadable_ stays false. A value that
    // is not an array or does not decode also leads to the default menu, but sets the flag.
    if (auto value = defaults_.objectForKey(menuKey)) {
        if (value->asArray())
            if (auto decoded = stored_menu::decodeMenu(*value))
                stored = std::move(*decoded);
        // The first save keeps a copy of it before replacing it.
        menuUnreadable_ = !stored;
    }
    items_ = stored ? std::move(*stored) : stored_menu::defaultMenu();
    places_.reset();
    resolveLocations();
}

void MenuStore::save() {
    auto fail = [](const platform::Failure& failure) {
        platform::log("Pomodeck Revela: could not save menu to " + menuKey + ": " +
                      failure.description);
    };
    // Encoding comes first, so a tree that cannot be encoded returns before the stored value is
    // touched.
    auto array = stored_menu::encodeMenu(items_);
    if (!array)
        return fail(array.error());
    if (menuUnreadable_) {
        // The unreadable menu must be safe before the value that replaces it is stored.
        auto kept = defaults_.keepAside(menuKey);
        // The flag stays set and the old value stays stored, so the next save tries to make the
        // copy again.
        if (!kept)
            return fail(kept.error());
        platform::log("Pomodeck Revela: the stored menu could not be read; it is kept in " + *kept);
        menuUnreadable_ = false;
    }
    if (auto stored = defaults_.setObject(std::move(*array), menuKey); !stored)
        fail(stored.error());
}

void MenuStore::resolveLocations() {
    // Collected afresh on every pass, so ids of removed items, and of items that resolve again,
    // drop out.
    ItemIDSet unresolved;
    resolveLocationsRecursively(items_, unresolved);
    registrar_.changed(itemsProperty);
    if (unresolved != unresolvedItemIDs_) {
        unresolvedItemIDs_ = std::move(unresolved);
        registrar_.changed(unresolvedItemIDsProperty);
    }
}

void MenuStore::resolveLocationsRecursively(std::vector<MenuItem>& items, ItemIDSet& unresolved) {
    for (auto& item : items) {
        if (item.location) {
            auto resolved = item.location->resolve();
            // An item that fails to resolve keeps its location, so a later pass can still find it.
            if (!resolved)
                unresolved.insert(item.id);
            else if (resolved->second.kind == ItemLocation::Resolution::Case::needsRefresh)
                item.location = ItemLocation::forFileURL(resolved->first);
        }
        resolveLocationsRecursively(item.children, unresolved);
    }
}

} // namespace model
