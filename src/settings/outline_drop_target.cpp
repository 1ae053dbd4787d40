/*
 * Maps a height within an outline row to an insertion point, testing the placeholder first, then
 * the edge bands, then the middle.
 */
#include "settings/outline_drop_target.h"

#include "settings/menu_item_list.h"

namespace settings {

OutlineDropTarget outlineDropTarget(const OutlineRowPlace& row, double y, double height) {
    using Kind = OutlineDropTarget::Kind;
    if (row.placeholderPoint)
        return {Kind::placeholder, *row.placeholderPoint, std::nullopt};
    const double band = MenuEditorEntry::dropZoneInset;
    // With height 24 and bands of 5, y 4 is before and 19 after; 12 on a plain row is after.
    bool before = y < band;
    bool after = y >= height - band;
    if (!before && !after) {
        if (row.isDisclosure && row.item)
            return {Kind::submenu, {row.item, std::nullopt}, row.item};
        before = y < height / 2;
        after = !before;
    }
    if (before)
        return {Kind::gap, {row.parent, row.index}, std::nullopt};
    if (row.isDisclosure && row.isOpen && row.item)
        return {Kind::gap, {row.item, 0}, std::nullopt};
    return {Kind::gap, {row.parent, row.index + 1}, std::nullopt};
}

} // namespace settings
