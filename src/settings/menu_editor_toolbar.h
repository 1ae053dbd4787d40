#pragma once

#include <optional>
#include <string>

#include "model/key_equivalent.h"
#include "model/menu_item.h"
#include "settings/binding.h"
#include "settings/menu_editor_tab.h"
#include "settings/settings_text.h"

namespace settings {

// The selected item's name and shortcut, on a copy of the item taken when the toolbar was last
// drawn.
struct SelectedItemEditor {
    model::MenuStore* store;
    model::MenuItem item;

    // A separator has no name and no shortcut.
    bool showsNameAndShortcut() const;
    std::string readName() const;
    // Saves the title at once (an empty text: no title).
    void writeName(std::string name) const;
    std::string namePlaceholder() const;
    // The item's shortcut as the store has it now.
    std::optional<model::KeyEquivalentSpec> readShortcut() const;
    // Commits the shortcut (none clears it), so the hot keys are registered anew.
    void writeShortcut(std::optional<model::KeyEquivalentSpec> shortcut) const;
    // The recorder's binding, on the two above.
    Binding<std::optional<model::KeyEquivalentSpec>> shortcutBinding() const;
    // The explanation of a kind that no longer acts, under the two rows.
    std::optional<std::string> explanation() const;

    static SettingsText nameLabel() { return SettingsText::localized("Name:"); }
    static SettingsText shortcutLabel() { return SettingsText::localized("Shortcut:"); }
    static constexpr double spacing = 6;
};

// The area under the outline: the selected item's editor (or a hint) and the buttons.
struct MenuEditorToolbar {
    MenuEditorActions actions;

    // The editor of the selected item when the menu holds it; otherwise the hint shows.
    std::optional<SelectedItemEditor> selectedItemEditor() const;
    static SettingsText hint() {
        return SettingsText::localized(
            "Select an item to rename it or give it a keyboard shortcut.");
    }
    // Remove stays enabled while anything is selected, found or not.
    bool isRemoveEnabled() const;
    void remove() const { actions.deleteSelection(); }
    // Inserts a separator at the selection's insertion point, selected and revealed.
    void addSeparator() const;
    // Replaces the whole menu with the default menu, asking nothing.
    void resetToDefaultMenu() const;

    static SettingsText removeTitle() { return SettingsText::localized("Remove"); }
    static SettingsText addSeparatorTitle() { return SettingsText::localized("Add Separator"); }
    static SettingsText resetTitle() { return SettingsText::localized("Reset"); }
    static constexpr double spacing = 8;
    static constexpr double margin = 10;
};

} // namespace settings
