/*
 * Keeps a shared list of the items in the bar and matches them by address. Removal takes an item
 * off the list, while dragging it out only hides it.
 */
#include "platform/sim/sim_status_bar.h"

#include <algorithm>

#include "platform/ui/menu.h"

namespace platform::sim {

std::shared_ptr<StatusItem> SimStatusBar::statusItemWithLength(double length) {
    auto item = std::make_shared<StatusItem>(length, itemsHaveButtons);
    // An item made without a button has nothing to carry the appearance, so it is skipped.
    if (auto* button = item->button())
        button->setEffectiveAppearance(buttonAppearance);
    items_.push_back(item);
    ++made_;
    return item;
}

void SimStatusBar::removeStatusItem(StatusItem& item) {
    // An item not in the list erases nothing and adds 0, so a second removal is not counted.
    auto count = std::erase_if(items_, [&](auto& held) { return held.get() == &item; });
    removed_ += static_cast<int>(count);
}

bool SimStatusBar::click(StatusItem& item) {
    bool inBar =
        std::any_of(items_.begin(), items_.end(), [&](auto& held) { return held.get() == &item; });
    if (!inBar || !item.isVisible() || !item.menu())
        return false;
    // The menu may be replaced while it is open; keep this one.
    auto menu = item.menu();
    menu->popUp(menuLocation);
    return true;
}

bool SimStatusBar::dragOut(StatusItem& item) {
    if (!item.isVisible() || !(item.behavior() & status_item_behavior::removalAllowed))
        return false;
    item.systemSetVisible(false);
    return true;
}

} // namespace platform::sim
