#pragma once

#include <cstddef>
#include <optional>

#include "model/menu_insertion_point.h"
#include "platform/text/uuid.h"

namespace settings {

// Where a row of the outline stands, as far as drops on it are concerned.
struct OutlineRowPlace {
    // The level the row belongs to and its position there.
    std::optional<platform::Uuid> parent;
    std::ptrdiff_t index = 0;
    // The row's item; none for a level's empty row, which takes drops at its point.
    std::optional<platform::Uuid> item;
    bool isDisclosure = false;
    bool isOpen = false;
    std::optional<model::MenuInsertionPoint> placeholderPoint;
};

// What a drop at a height of a row goes to: a gap of a level, the middle of a submenu row (its
// drop delegate), or a level's empty row.
struct OutlineDropTarget {
    enum class Kind { gap, submenu, placeholder };
    Kind kind = Kind::gap;
    model::MenuInsertionPoint point;
    std::optional<platform::Uuid> submenu;

    friend bool operator==(const OutlineDropTarget&, const OutlineDropTarget&) = default;
};

// The row's top and bottom bands are the gaps before and after it (after an open submenu's row:
// its index 0); the middle of a disclosure row is its drop delegate; the middle of another row
// takes the nearer gap. y is measured from the row's top, in points.
OutlineDropTarget outlineDropTarget(const OutlineRowPlace& row, double y, double height);

} // namespace settings
