#pragma once

#include <vector>

#include "model/menu_item.h"

// The menu as it is stored in user defaults, and the default menu that takes its place. The
// menu store's class calls these.
namespace model::stored_menu {

// The built-in default menu, with new ids each time.
std::vector<MenuItem> fallbackMenu();

} // namespace model::stored_menu
