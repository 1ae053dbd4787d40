/*
 * Holds the Menu tab's view state and carries out its edits on the store. Insertions and moves
 * both end in revealInserted, which opens the parent, selects the last item and clears the drag.
 * The state is shared by pointer among the tab, its actions and their bindings, so a file
 * chooser's late answer still reaches it. Setters notify after the new value is stored.
 */
#include "settings/menu_editor_tab.h"

#include "model/menu_store.h"
#include "settings/choose_files_to_add.h"

namespace settings {

using model::MenuEditorDrop;
using model::MenuInsertionPoint;
using model::MenuItem;
using platform::Uuid;

const std::optional<Uuid>& MenuEditorState::selection() const {
    registrar_.access(selectionProperty);
    return selection_;
}

void MenuEditorState::setSelection(std::optional<Uuid> id) {
    if (id == selection_)
        return;
    selection_ = id;
    registrar_.changed(selectionProperty);
}

const model::ItemIDSet& MenuEditorState::expanded() const {
    registrar_.access(expandedProperty);
    return expanded_;
}

void MenuEditorState::setExpanded(model::ItemIDSet ids) {
    if (ids == expanded_)
        return;
    expanded_ = std::move(ids);
    registrar_.changed(expandedProperty);
}

const std::optional<MenuItem>& MenuEditorState::dragged() const {
    registrar_.access(draggedProperty);
    return dragged_;
}

void MenuEditorState::setDragged(std::optional<MenuItem> item) {
    // Unlike the other setters, this one does not compare first, so writing the same item again
    // still notifies.
    dragged_ = std::move(item);
    registrar_.changed(draggedProperty);
}

const std::optional<Uuid>& MenuEditorState::dropTarget() const {
    registrar_.access(dropTargetProperty);
    return dropTarget_;
}

void MenuEditorState::setDropTarget(std::optional<Uuid> id) {
    if (id == dropTarget_)
        return;
    dropTarget_ = id;
    registrar_.changed(dropTargetProperty);
}

Binding<bool> MenuEditorActions::isExpandedBinding(const Uuid& id) const {
    auto state = state_;
    return Binding<bool>([state, id] { return state->expanded().contains(id); },
                         [state, id](bool open) {
                             // Edits a copy of the set and writes it back whole, so setExpanded
                             // can compare old with new; opening a submenu that is already open
                             // notifies nobody.
                             auto ids = state->expanded();
                             if (open)
                                 ids.insert(id);
                             else
                                 ids.erase(id);
                             state->setExpanded(std::move(ids));
                         });
}

void MenuEditorActions::addItems(std::vector<MenuItem> items,
                                 const MenuInsertionPoint& point) const {
    // Returning here leaves the selection and the drag as they are; revealInserted with no ids
    // would clear both.
    if (items.empty())
        return;
    auto ids = store_->insertItems(std::move(items), point);
    revealInserted(ids, point.parent);
}

void MenuEditorActions::revealInserted(std::span<const Uuid> ids,
                                       const std::optional<Uuid>& parent) const {
    // Opens this one parent and not the submenus around it.
    if (parent)
        isExpandedBinding(*parent).set(true);
    state_->setSelection(ids.empty() ? std::nullopt : std::optional<Uuid>(ids.back()));
    state_->setDragged(std::nullopt);
}

void MenuEditorActions::dropItems(const std::vector<MenuEditorDrop>& drops,
                                  const MenuInsertionPoint& point) const {
    std::vector<Uuid> kept;
    // An item counts as the menu's own when the store still finds its id; a palette template, with
    // its new id, does not.
    for (const auto& drop : drops)
        if (const auto* item = drop.draggedItem(); item && store_->findItem(item->id))
            kept.push_back(item->id);
    // One own item is enough to make the whole drop a move: with one such item and two files, the
    // item moves and the files are ignored.
    if (!kept.empty()) {
        store_->moveItems(kept, point);
        revealInserted(kept, point.parent);
        return;
    }
    if (drops.empty()) {
        addItems({}, point);
        return;
    }
    std::vector<MenuItem> newItems;
    for (const auto& drop : drops)
        if (auto item = drop.menuItem())
            newItems.push_back(std::move(*item));
    // Passed as a copy, because the chooser's closure below needs the list again to count what
    // went in before the files.
    addItems(newItems, point);

    for (const auto& drop : drops) {
        const auto* item = drop.draggedItem();
        // A placeholder is a file system item without a location. The break after the first one
        // keeps a drop with several from opening several choosers.
        if (!item || item->kind != model::MenuItemKind::fsObject || item->location)
            continue;
        // Captures by value, since drops and point are references that may be gone when the
        // chooser answers.
        chooseFilesToAdd([actions = *this, point, newItems](std::vector<platform::Url> urls) {
            actions.insertChosenFiles(urls, point, newItems);
        });
        break;
    }
}

void MenuEditorActions::insertChosenFiles(const std::vector<platform::Url>& urls,
                                          const MenuInsertionPoint& point,
                                          const std::vector<MenuItem>& alreadyInserted) const {
    MenuInsertionPoint target{point.parent, std::nullopt};
    // Moves the index past what the drop inserted: a drop at index 2 that added three items puts
    // the files at 5. A point without an index stays without one.
    if (point.index)
        target.index = *point.index + static_cast<std::ptrdiff_t>(alreadyInserted.size());
    addItems(newFileItems(urls), target);
}

void MenuEditorActions::deleteSelection() const {
    // A copy of the id, taken before the deletion and the new selection replace it.
    auto selected = state_->selection();
    if (!selected)
        return;
    state_->setSelection(store_->deleteItem(*selected));
}

void MenuEditorActions::endDrag() const {
    state_->setDragged(std::nullopt);
    state_->setDropTarget(std::nullopt);
}

MenuEditorTab::MenuEditorTab(model::MenuStore& store)
    : store_(&store), state_(std::make_shared<MenuEditorState>()) {
    state_->setExpanded(initialExpanded());
}

std::vector<MenuItem> newFileItems(const std::vector<platform::Url>& urls) {
    std::vector<MenuItem> items;
    // A URL that yields no item is skipped, so the result can be shorter than the input, and empty
    // if none yields one; addItems then does nothing.
    for (const auto& url : urls)
        if (auto item = MenuEditorDrop::file(url).menuItem())
            items.push_back(std::move(*item));
    return items;
}

} // namespace settings
