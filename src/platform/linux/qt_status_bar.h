#pragma once

#include "platform/ui/status_bar.h"

namespace platform::linux_desktop {

// Status items as tray icons (QSystemTrayIcon): a StatusNotifierItem over D-Bus when a watcher
// tells that a host is registered, else an icon in the XEmbed tray. A click or a right click
// pops the item's menu up under the icon when the tray tells where it is, else at the pointer.
// A tray cannot tell that the user took an icon away, so items never turn invisible by
// themselves. Without a tray the items stay visible in their own eyes, and the log says once
// that none is shown.
class QtStatusBar : public StatusBar {
public:
    std::shared_ptr<StatusItem> statusItemWithLength(double length) override;
    void removeStatusItem(StatusItem& item) override;

    // Says once that no tray shows the items.
    void noteMissingTray();

private:
    bool toldMissingTray_ = false;
};

} // namespace platform::linux_desktop
