#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/menu_item.h"
#include "model/menu_item_kind.h"
#include "platform/desktop/system_places.h"

// Kinds that open or act on one of the system's places work only where the system has it; a
// kind whose place is missing is left out of new menus and of the palette, and an item of it
// already in a menu shows disabled, with the reason.
namespace model {

// The place the kind needs; none for a kind that needs none.
std::optional<platform::SystemPlace> placeOfKind(const MenuItemKind& kind);
// Why the kind does not work on this system, as its row's tooltip says it; none when it works.
std::optional<std::string> missingPlaceReason(const MenuItemKind& kind);
// The items whose kinds work here, each with its children kept the same way; where items were
// left out, so are the separators that no longer divide anything.
std::vector<MenuItem> withoutMissingPlaces(std::vector<MenuItem> items);

} // namespace model
