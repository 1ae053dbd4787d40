#pragma once

#include <memory>
#include <vector>

#include "platform/ui/status_bar.h"

namespace platform::sim {

// The status bar as the test drives it: it keeps the items made and removed, and the test clicks
// an item (its menu pops up as under a tray icon) or drags it out of the bar.
class SimStatusBar : public StatusBar {
public:
    std::shared_ptr<StatusItem> statusItemWithLength(double length) override;
    void removeStatusItem(StatusItem& item) override;

    // Items in the bar now, oldest first.
    const std::vector<std::shared_ptr<StatusItem>>& items() const { return items_; }
    int itemsMade() const { return made_; }
    int itemsRemoved() const { return removed_; }

    // Clicks the item: its menu pops up under it. False when the item is not shown or has no
    // menu.
    bool click(StatusItem& item);
    // The user drags the item out of the bar: it turns invisible, when its behaviour allows.
    bool dragOut(StatusItem& item);

    // Whether items get a button, and the appearance the buttons are drawn in.
    bool itemsHaveButtons = true;
    std::optional<Appearance> buttonAppearance;
    // Where an item's menu pops up.
    Point menuLocation{1400, 958};

private:
    std::vector<std::shared_ptr<StatusItem>> items_;
    int made_ = 0;
    int removed_ = 0;
};

} // namespace platform::sim
