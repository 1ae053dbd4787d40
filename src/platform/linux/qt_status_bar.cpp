/*
 * Puts a status item into the desktop's tray and opens its menu when the icon is clicked. The item
 * owns a TrayIconPeer, which owns the tray icon; the item tells the peer which aspect changed, and
 * the peer reads the new state back from it. A click goes through the main queue before the menu
 * opens. The peer holds plain references to the item and the bar, so both have to outlive it.
 */
#include "platform/linux/qt_status_bar.h"

#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include "platform/desktop/pointer.h"
#include "platform/linux/qt_images.h"
#include "platform/linux/qt_screens.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/ui/menu.h"

namespace platform::linux_desktop {

namespace {

class TrayIconPeer : public StatusItemPeer {
public:
    TrayIconPeer(StatusItem& item, QtStatusBar& bar) : item_(item), bar_(bar) {
        QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             // Double and middle clicks arrive here as other reasons and open
                             // nothing.
                             if (reason == QSystemTrayIcon::Trigger ||
                                 reason == QSystemTrayIcon::Context)
                                 requestMenu();
                         });
    }

    void statusItemChanged(StatusItemAspect aspect) override {
        switch (aspect) {
        case StatusItemAspect::image:
            showImage();
            break;
        case StatusItemAspect::visibility:
            if (item_.isVisible()) {
                if (!QSystemTrayIcon::isSystemTrayAvailable())
                    bar_.noteMissingTray();
                // Shown even when no tray is there: Qt adds a visible icon by itself once a tray
                // turns up.
                icon_.show();
            } else {
                icon_.hide();
            }
            break;
        // The menu is fetched from the item at each click, so a new one needs no work here.
        case StatusItemAspect::menu:
        case StatusItemAspect::behavior:
            break;
        }
    }

private:
    void showImage() {
        auto* button = item_.button();
        const auto& image = button ? button->image() : std::nullopt;
        // Without a button or an image the icon is emptied, and the old image's description must
        // not stay behind as the tooltip.
        if (!image) {
            icon_.setIcon(QIcon());
            icon_.setToolTip(QString());
            return;
        }
        icon_.setIcon(QIcon(QPixmap::fromImage(toQImage(*image))));
        icon_.setToolTip(QString::fromStdString(image->accessibilityDescription()));
    }

    // The menu opens on a later turn: a tray over D-Bus waits for the click's answer, which a
    // menu open until the user closes it would hold back.
    void requestMenu() {
        // The item may be removed between the click and the later turn. The token dies with the
        // peer, so the queued call finds it gone and leaves this untouched.
        std::weak_ptr<bool> alive = alive_;
        mainQueue().post([this, alive] {
            if (alive.lock())
                popUpMenu();
        });
    }

    void popUpMenu() {
        auto menu = item_.menu();
        if (!menu)
            return;
        Point location;
        auto area = icon_.geometry();
        if (area.isValid() && !area.isEmpty()) {
            // A rectangle without size stands for the icon's lower left corner. An icon at y 0
            // with height 24 on a primary screen 1080 high gives y 1056.
            auto below = desktop::toScreen({static_cast<double>(area.x()),
                                            static_cast<double>(area.y() + area.height()), 0, 0});
            location = {below.x, below.y};
        } else {
            location = pointer().mouseLocation();
        }
        menu->popUp(location);
    }

    StatusItem& item_;
    QtStatusBar& bar_;
    QSystemTrayIcon icon_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace

std::shared_ptr<StatusItem> QtStatusBar::statusItemWithLength(double length) {
    auto item = std::make_shared<StatusItem>(length, true);
    item->setPeer(std::make_unique<TrayIconPeer>(*item, *this));
    return item;
}

// Dropping the peer also ends the clicks, whose connection belongs to the icon.
void QtStatusBar::removeStatusItem(StatusItem& item) {
    // The tray icon goes with its peer.
    item.setPeer(nullptr);
}

void QtStatusBar::noteMissingTray() {
    if (toldMissingTray_)
        return;
    toldMissingTray_ = true;
    log("Pomodeck Revela: the desktop has no system tray, so the menu bar icon is not shown.");
}

} // namespace platform::linux_desktop
