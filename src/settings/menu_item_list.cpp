/*
 * Builds what the outline shows for the store's item tree and passes drops on to the tab's
 * actions. A branch covers one level, an entry decides whether its item can be opened, and a row
 * gathers the item's state from the store and the shared hot-key centre. They point into items
 * they do not own, so they must be built anew after the menu changes. Drops on gaps and on empty
 * rows both end in dropItems and differ only in the insertion point.
 */
#include "settings/menu_item_list.h"

#include "model/menu_store.h"

namespace settings {

using model::MenuEditorDrop;
using model::MenuItem;
using model::MenuItemKind;
using Reason = model::HotkeyCenter::Conflict::Reason;

bool MenuEditorRow::isSeparator() const {
    return item->kind == MenuItemKind::separator;
}

std::string MenuEditorRow::title() const {
    return item->displayTitle();
}

bool MenuEditorRow::isTitleDimmed() const {
    int number = item->kind.number();
    // The test relies on the numbering of the kinds: openWith and every number above it are
    // dimmed, as is 0.
    return number == 0 || number >= MenuItemKind::openWith;
}

std::optional<std::string> MenuEditorRow::shortcutText() const {
    if (!item->keyEquivalent)
        return std::nullopt;
    return item->keyEquivalent->displayText();
}

std::optional<SettingsText> MenuEditorRow::shortcutHelp() const {
    if (!hasConflict)
        return std::nullopt;
    // A conflict recorded without a reason compares unequal here and gets the general text below.
    if (conflictReason == Reason::noKey)
        return SettingsText::localized(
            "No key types this shortcut on the current keyboard layout.");
    return SettingsText::localized("Another app already uses this combination.");
}

SettingsText MenuEditorRow::unresolvedHelp() {
    return SettingsText::localized("This item points at a file that no longer exists.");
}

std::optional<std::string> MenuEditorRow::unsupportedExplanation() const {
    if (!isTitleDimmed())
        return std::nullopt;
    return item->kind.unsupportedExplanation();
}

bool MenuEditorEntry::isDisclosure() const {
    // An item of another kind that has children still opens, so its children stay reachable in the
    // outline.
    return item->kind == MenuItemKind::submenu || !item->children.empty();
}

MenuEditorRow MenuEditorEntry::makeRow() const {
    MenuEditorRow row;
    row.item = item;
    row.isUnresolved = actions.store().unresolvedItemIDs().contains(item->id);
    if (const auto* conflict =
            model::HotkeyCenter::shared().conflictOf(model::HotkeyCenter::Target::item(item->id))) {
        row.hasConflict = true;
        // The reason is copied, so the row keeps no pointer into the hot-key centre.
        row.conflictReason = conflict->reason;
    }
    return row;
}

std::optional<model::MenuInsertionPoint> MenuEditorEntry::emptyContentPoint() const {
    // A submenu with no children gives {its id, 0}; one with two children gives none, since its
    // own rows take the drops.
    if (!isDisclosure() || !item->children.empty())
        return std::nullopt;
    return model::MenuInsertionPoint{item->id, 0};
}

bool MenuEditorEntry::showsDropHighlight() const {
    return isDisclosure() && actions.state().dropTarget() == item->id;
}

SubmenuDropDelegate MenuEditorEntry::submenuDropZone() const {
    return SubmenuDropDelegate{actions, item->id};
}

MenuItem MenuEditorEntry::itemDragPayload() const {
    actions.state().setDragged(*item);
    return *item;
}

std::string MenuEditorEntry::itemDragPreview() const {
    return item->displayTitle();
}

void MenuBranch::dropAtIndex(const std::vector<MenuEditorDrop>& drops, std::ptrdiff_t index) const {
    // With three rows, index 0 is before the first and 3 is after the last.
    actions.dropItems(drops, {parent, index});
}

SettingsText EmptyListRow::placeholderText() {
    return SettingsText::localized("Drop items here");
}

void EmptyListRow::dropOnPlaceholder(const std::vector<MenuEditorDrop>& drops) const {
    actions.dropItems(drops, point);
}

std::optional<MenuBranch> MenuItemList::topLevel() const {
    const auto& items = actions.store().items();
    if (items.empty())
        return std::nullopt;
    // The branch only views the store's items through a span; it does not keep them alive.
    return MenuBranch{actions, std::nullopt, items};
}

EmptyListRow MenuItemList::emptyRow() const {
    return EmptyListRow{actions, {std::nullopt, 0}};
}

std::vector<MenuEditorDrop> dropValues(const std::vector<platform::TransferItem>& items) {
    std::vector<MenuEditorDrop> drops;
    for (const auto& item : items)
        if (auto drop = MenuEditorDrop::transferRepresentation(item))
            drops.push_back(std::move(*drop));
    return drops;
}

} // namespace settings
