#pragma once

#include <memory>
#include <vector>

#include "platform/ui/menu.h"

namespace shell {

// Brings the settings window forward: activates the program, then sends the action of its main
// menu's Settings command (Super+,) as if the user had chosen it. Nothing more without one. Main
// thread.
void openSettings();
// The main menu's Settings command: the first row of its menus (one level deep) whose key
// equivalent is "," with Command alone; none without a main menu or such a row.
std::shared_ptr<platform::MenuRow> settingsMenuItem();
// The rows of the menus, one level deep, in order.
std::vector<std::shared_ptr<platform::MenuRow>>
flattenedSubmenuItems(const std::vector<std::shared_ptr<platform::Menu>>& menus);

} // namespace shell
