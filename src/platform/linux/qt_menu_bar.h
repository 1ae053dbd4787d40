#pragma once

#include <memory>

#include "platform/ui/menu.h"

class QMenuBar;
class QWidget;

namespace platform::linux_desktop {

// The program's main menu as a window's menu bar: a menu for each top-level row with a submenu,
// an action for each of its rows, with the row's shortcut (Command as Super) while the window is
// active. Choosing an action runs its row's action as a click would. The bar keeps the menu.
QMenuBar* makeMenuBar(std::shared_ptr<Menu> mainMenu, QWidget* parent);
// Puts the bar at the top of the window's layout; false when the window has no layout.
bool installMenuBar(QWidget& window, std::shared_ptr<Menu> mainMenu);

} // namespace platform::linux_desktop
