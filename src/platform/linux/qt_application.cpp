#include "platform/linux/qt_application.h"

#include <QApplication>
#include <QWidget>

namespace platform::linux_desktop {

void QtApplication::activate() {
    QWidget* last = nullptr;
    for (auto* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowType() != Qt::Popup) {
            widget->raise();
            last = widget;
        }
    if (last)
        last->activateWindow();
}

bool QtApplication::isActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace platform::linux_desktop
