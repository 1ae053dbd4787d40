/*
 * Turns Qt's switch to the active application state into a post on the notification center. The
 * subscription is made once, in the constructor, and lasts as long as the context object.
 */
#include "platform/linux/qt_application_events.h"

#include <QGuiApplication>
#include <QObject>

#include "platform/notification_center.h"
#include "platform/ui/application.h"

namespace platform::linux_desktop {

QtApplicationEvents::QtApplicationEvents(NotificationCenter& center)
    : context_(std::make_unique<QObject>()) {
    // Without a QGuiApplication there is no state to follow, so the object stays idle.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, context_.get(),
                     [&center](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive)
                             center.post(applicationDidBecomeActiveNotification);
                     });
}

QtApplicationEvents::~QtApplicationEvents() = default;

} // namespace platform::linux_desktop
