#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "model/menu_editor_drop.h"
#include "model/menu_insertion_point.h"
#include "model/menu_item.h"
#include "model/menu_tree.h"
#include "platform/observation.h"
#include "platform/text/url.h"
#include "platform/text/uuid.h"
#include "settings/binding.h"

namespace model {
class MenuStore;
}

namespace settings {

// The Menu tab's view state, kept as long as the tab's view. Observable: a view that reads a
// field is told of its next change. Main thread only.
class MenuEditorState {
public:
    // The selected item's id.
    const std::optional<platform::Uuid>& selection() const;
    void setSelection(std::optional<platform::Uuid> id);
    // The submenus shown open.
    const model::ItemIDSet& expanded() const;
    void setExpanded(model::ItemIDSet ids);
    // The item whose drag began in the editor (an outline row or a palette template).
    const std::optional<model::MenuItem>& dragged() const;
    void setDragged(std::optional<model::MenuItem> item);
    // The submenu row under a drag begun in the editor.
    const std::optional<platform::Uuid>& dropTarget() const;
    void setDropTarget(std::optional<platform::Uuid> id);

private:
    enum Property { selectionProperty, expandedProperty, draggedProperty, dropTargetProperty };

    mutable platform::ObservationRegistrar registrar_;
    std::optional<platform::Uuid> selection_;
    model::ItemIDSet expanded_;
    std::optional<model::MenuItem> dragged_;
    std::optional<platform::Uuid> dropTarget_;
};

// Every editing operation of the Menu tab: the store and the bindings to the tab's state. A copy
// keeps the state alive, so a file chooser's completion can still use it after other edits.
class MenuEditorActions {
public:
    MenuEditorActions(model::MenuStore& store, std::shared_ptr<MenuEditorState> state)
        : store_(&store), state_(std::move(state)) {}

    model::MenuStore& store() const { return *store_; }
    MenuEditorState& state() const { return *state_; }

    // Whether the submenu is shown open; writing opens or closes it.
    Binding<bool> isExpandedBinding(const platform::Uuid& id) const;
    // Inserts the items (nothing for none) and reveals the ids the store gave them.
    void addItems(std::vector<model::MenuItem> items, const model::MenuInsertionPoint& point) const;
    // Opens the parent, selects the last id and ends the drag.
    void revealInserted(std::span<const platform::Uuid> ids,
                        const std::optional<platform::Uuid>& parent) const;
    // The drops in the order the drag delivered them: items of the menu itself are moved (and
    // nothing else of the drop is taken); otherwise the items and files are inserted, and the
    // first file placeholder opens the file chooser.
    void dropItems(const std::vector<model::MenuEditorDrop>& drops,
                   const model::MenuInsertionPoint& point) const;
    // The chooser's answer to a drop: the files follow the items that the drop inserted.
    void insertChosenFiles(const std::vector<platform::Url>& urls,
                           const model::MenuInsertionPoint& point,
                           const std::vector<model::MenuItem>& alreadyInserted) const;
    // Deletes the selected item and selects the neighbour the store names.
    void deleteSelection() const;
    // A drag begun in the editor has ended, dropped or not: it is no longer in the air, so a
    // later drop from elsewhere is not taken for it.
    void endDrag() const;

private:
    model::MenuStore* store_;
    std::shared_ptr<MenuEditorState> state_;
};

// The Menu tab: the store being edited and the tab's view state.
class MenuEditorTab {
public:
    explicit MenuEditorTab(model::MenuStore& store);

    // Every submenu starts closed.
    static model::ItemIDSet initialExpanded() { return {}; }

    model::MenuStore& store() const { return *store_; }
    MenuEditorState& state() const { return *state_; }
    MenuEditorActions actions() const { return MenuEditorActions(*store_, state_); }

    // The split view's minimum widths: outline and toolbar, then palette.
    static constexpr double outlineMinimumWidth = 240;
    static constexpr double paletteMinimumWidth = 200;

private:
    model::MenuStore* store_;
    std::shared_ptr<MenuEditorState> state_;
};

// One new file item per URL, in order.
std::vector<model::MenuItem> newFileItems(const std::vector<platform::Url>& urls);

} // namespace settings
