/*
 * Handles a drop on a submenu through the shared editor state, which holds both the highlighted
 * target and the dragged item.
 */
#include "settings/submenu_drop_delegate.h"

namespace settings {

bool SubmenuDropDelegate::validateDrop() const {
    return actions.state().dragged().has_value();
}

void SubmenuDropDelegate::dropEntered() const {
    actions.state().setDropTarget(submenu);
}

void SubmenuDropDelegate::dropExited() const {
    // Another row may have become the target already, and its highlight must stay.
    if (actions.state().dropTarget() == submenu)
        actions.state().setDropTarget(std::nullopt);
}

bool SubmenuDropDelegate::performDrop() const {
    auto& state = actions.state();
    state.setDropTarget(std::nullopt);
    auto dragged = state.dragged();
    if (!dragged)
        return false;
    actions.dropItems({model::MenuEditorDrop::item(*dragged)}, {submenu, std::nullopt});
    return true;
}

} // namespace settings
