/*
 * Turns the outline's selection into an editor for one item and carries out the toolbar's insert
 * and reset commands. The editor pairs a copy of the item with a pointer to the store: the name is
 * read from the copy, while writes and shortcut reads reach the store through the item's id. The
 * selection lives in the tab's shared state.
 */
#include "settings/menu_editor_toolbar.h"

#include "model/menu_store.h"
#include "model/stored_menu.h"

namespace settings {

using model::KeyEquivalentSpec;
using model::MenuItem;
using model::MenuItemKind;

bool SelectedItemEditor::showsNameAndShortcut() const {
    return item.kind != MenuItemKind::separator;
}

std::string SelectedItemEditor::readName() const {
    return item.title.value_or("");
}

void SelectedItemEditor::writeName(std::string name) const {
    store->setTitle(item.id, std::move(name));
}

std::string SelectedItemEditor::namePlaceholder() const {
    return item.displayTitle();
}

std::optional<KeyEquivalentSpec> SelectedItemEditor::readShortcut() const {
    // The store's item, not the copy: the recorder keeps its binding while the item changes.
    const auto* found = store->findItem(item.id);
    // An item deleted while the recorder still holds its binding reads as having no shortcut.
    return found ? found->keyEquivalent : std::nullopt;
}

void SelectedItemEditor::writeShortcut(std::optional<KeyEquivalentSpec> shortcut) const {
    store->setKeyEquivalent(item.id, std::move(shortcut));
}

Binding<std::optional<KeyEquivalentSpec>> SelectedItemEditor::shortcutBinding() const {
    // Each closure holds its own copy of the editor, so the binding may outlive the editor it came
    // from, but not the store behind the copied pointer.
    return Binding<std::optional<KeyEquivalentSpec>>(
        [editor = *this] { return editor.readShortcut(); },
        [editor = *this](std::optional<KeyEquivalentSpec> shortcut) {
            editor.writeShortcut(std::move(shortcut));
        });
}

std::optional<std::string> SelectedItemEditor::explanation() const {
    return item.kind.unsupportedExplanation();
}

std::optional<SelectedItemEditor> MenuEditorToolbar::selectedItemEditor() const {
    const auto& selected = actions.state().selection();
    if (!selected)
        return std::nullopt;
    const auto* found = actions.store().findItem(*selected);
    if (!found)
        return std::nullopt;
    return SelectedItemEditor{&actions.store(), *found};
}

bool MenuEditorToolbar::isRemoveEnabled() const {
    return actions.state().selection().has_value();
}

void MenuEditorToolbar::addSeparator() const {
    // The point is taken first, because addItems moves the selection to the new separator.
    auto point = actions.store().insertionPointForSelection(actions.state().selection());
    actions.addItems({MenuItem(MenuItemKind::separator)}, point);
}

void MenuEditorToolbar::resetToDefaultMenu() const {
    actions.store().commitItems(model::stored_menu::defaultMenu());
}

} // namespace settings
