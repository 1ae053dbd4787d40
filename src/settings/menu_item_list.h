#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model/hotkey_center.h"
#include "model/menu_editor_drop.h"
#include "model/menu_insertion_point.h"
#include "model/menu_item.h"
#include "settings/menu_editor_tab.h"
#include "settings/settings_text.h"
#include "settings/submenu_drop_delegate.h"

namespace settings {

// What one row of the outline shows for its item.
struct MenuEditorRow {
    const model::MenuItem* item = nullptr;
    // The item's file or folder was not found at the last resolution.
    bool isUnresolved = false;
    // The hot-key centre did not register the item's shortcut at its last registration.
    bool hasConflict = false;
    std::optional<model::HotkeyCenter::Conflict::Reason> conflictReason;

    // A separator row is a divider line and nothing else.
    bool isSeparator() const;
    std::string title() const;
    // Kinds that no longer act (and unknown kinds) have a dimmed title.
    bool isTitleDimmed() const;
    // The shortcut as the user reads it, when the item has one.
    std::optional<std::string> shortcutText() const;
    // Shown in orange for a conflict, with a help tag that tells why.
    std::optional<SettingsText> shortcutHelp() const;
    static SettingsText unresolvedHelp();
    // The explanation of a kind that no longer acts, the warning symbol's help tag.
    std::optional<std::string> unsupportedExplanation() const;

    static constexpr double spacing = 6;
};

// One item of a level: a disclosure group when it is a submenu or has children, else its row.
struct MenuEditorEntry {
    MenuEditorActions actions;
    const model::MenuItem* item;

    bool isDisclosure() const;
    // The row with the store's unresolved ids and the hot-key centre's conflicts as they are now.
    MenuEditorRow makeRow() const;
    // For a disclosure group without children: the point its empty row takes drops at.
    std::optional<model::MenuInsertionPoint> emptyContentPoint() const;
    // The tinted highlight shows while a drag begun in the editor is over the submenu row.
    bool showsDropHighlight() const;
    SubmenuDropDelegate submenuDropZone() const;
    // Starts a drag of the row: records the item as dragged and returns it as the payload.
    model::MenuItem itemDragPayload() const;
    std::string itemDragPreview() const;

    // The highlight's measures: corner radius, and how far it reaches beyond the row.
    static constexpr double dropHighlightCornerRadius = 5;
    static constexpr double dropHighlightOutset = 2;
    static constexpr double dropHighlightOpacity = 0.25;
    // The bands at a submenu row's top and bottom that belong to the gaps before and after it.
    static constexpr double dropZoneInset = 5;
};

// One level of the tree.
struct MenuBranch {
    MenuEditorActions actions;
    std::optional<platform::Uuid> parent;
    std::span<const model::MenuItem> items;

    // A drop into the gap before position index (the row count: after the last row).
    void dropAtIndex(const std::vector<model::MenuEditorDrop>& drops, std::ptrdiff_t index) const;
};

// The row that stands in for an empty level and takes drops at its point.
struct EmptyListRow {
    MenuEditorActions actions;
    model::MenuInsertionPoint point;

    static SettingsText placeholderText();
    void dropOnPlaceholder(const std::vector<model::MenuEditorDrop>& drops) const;
};

// The outline: the top level of the store, or its empty row.
struct MenuItemList {
    MenuEditorActions actions;

    // None when the menu is empty; then the empty row stands at (top level, 0).
    std::optional<MenuBranch> topLevel() const;
    EmptyListRow emptyRow() const;
    // The Delete command while the outline has the keyboard focus.
    void deleteCommand() const { actions.deleteSelection(); }
};

// Reads dropped items: one drop value per item that gives one; the others are left out.
std::vector<model::MenuEditorDrop> dropValues(const std::vector<platform::TransferItem>& items);

} // namespace settings
