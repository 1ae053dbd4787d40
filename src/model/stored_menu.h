#pragma once

#include <expected>
#include <vector>

#include "model/menu_item.h"
#include "platform/failure.h"
#include "platform/plist/property_list.h"

// The menu as it is stored in user defaults (a property-list array of coded items), and the
// default menu that takes its place. The menu store's class calls these.
namespace model::stored_menu {

// The array to store: the items coded, written as a binary property list and read back. Refuses
// a tree nested more than maximumItemDepth levels deep.
std::expected<platform::PlistValue, platform::Failure>
encodeMenu(const std::vector<MenuItem>& items);
// The items of a stored array; any malformed item fails the whole array.
std::expected<std::vector<MenuItem>, platform::Failure>
decodeMenu(const platform::PlistValue& array);

// The menu of the bundle resource "Default Apple Menu" (the older format, under "MenuDesc") when
// it gives at least one item, else fallbackMenu(); either without the items whose kinds need a
// place this system lacks. New ids each time.
std::vector<MenuItem> defaultMenu();
// The built-in default menu, with new ids each time.
std::vector<MenuItem> fallbackMenu();

} // namespace model::stored_menu
