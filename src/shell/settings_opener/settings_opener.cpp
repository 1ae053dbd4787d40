/*
 * Finds the Settings command by its shortcut instead of its title and triggers it through the
 * application. openSettings activates first; settingsMenuItem then gathers the main menu's
 * submenus and scans their rows in menu order.
 */
#include "shell/settings_opener/settings_opener.h"

#include "platform/input/event_modifiers.h"
#include "platform/ui/application.h"

namespace shell {

std::vector<std::shared_ptr<platform::MenuRow>>
flattenedSubmenuItems(const std::vector<std::shared_ptr<platform::Menu>>& menus) {
    std::vector<std::shared_ptr<platform::MenuRow>> rows;
    for (auto& menu : menus)
        rows.insert(rows.end(), menu->items().begin(), menu->items().end());
    return rows;
}

std::shared_ptr<platform::MenuRow> settingsMenuItem() {
    auto mainMenu = platform::application().mainMenu();
    if (!mainMenu)
        return nullptr;
    std::vector<std::shared_ptr<platform::Menu>> submenus;
    for (auto& row : mainMenu->items())
        if (row->submenu())
            submenus.push_back(row->submenu());
    // The modifiers must match exactly: a row with Shift and Command on "," is passed over.
    for (auto& row : flattenedSubmenuItems(submenus))
        if (row->keyEquivalent() == "," &&
            row->keyEquivalentModifierMask() == platform::event_modifier::command)
            return row;
    return nullptr;
}

void openSettings() {
    auto& application = platform::application();
    application.activate();
    auto row = settingsMenuItem();
    // A row without an action ends here too, after the activation.
    if (!row || row->action().empty())
        return;
    application.sendAction(row->action(), row->target(), row.get());
}

} // namespace shell
