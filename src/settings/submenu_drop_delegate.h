#pragma once

#include "platform/text/uuid.h"
#include "settings/menu_editor_tab.h"

namespace settings {

// The drop handler of a submenu row's middle. It takes only drags begun in the editor, and
// drops their dragged item into the submenu; the drop's own payload is not read.
struct SubmenuDropDelegate {
    MenuEditorActions actions;
    platform::Uuid submenu;

    bool validateDrop() const;
    void dropEntered() const;
    void dropExited() const;
    // Whether the drop was taken.
    bool performDrop() const;
};

} // namespace settings
