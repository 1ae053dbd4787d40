#include "platform/linux/dbus_single_instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>

#include "platform/log.h"
#include "platform/main_queue.h"

namespace platform::linux_desktop {

namespace {
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
}

ApplicationAdaptor::ApplicationAdaptor(QObject* parent, std::function<void()> activated)
    : QDBusAbstractAdaptor(parent), activated_(std::move(activated)) {}

void ApplicationAdaptor::Activate(const QVariantMap& platformData) {
    (void)platformData;
    if (activated_)
        activated_();
}

DBusSingleInstance::DBusSingleInstance(QString name, MainQueue& queue)
    : name_(std::move(name)), queue_(queue) {
    path_ = QLatin1Char('/') + QString(name_).replace(QLatin1Char('.'), QLatin1Char('/'));
}

DBusSingleInstance::~DBusSingleInstance() {
    if (served_)
        QDBusConnection::sessionBus().unregisterObject(path_);
}

SingleInstance::Claim DBusSingleInstance::claim(std::function<void()> onActivate) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        log("Pomodeck Revela: no session bus, so this copy runs without looking for another.");
        return Claim::unavailable;
    }
    // The object is served before the name is taken, so that a launch that finds the name finds
    // the object too.
    served_ = std::make_unique<QObject>();
    new ApplicationAdaptor(served_.get(),
                           [this, onActivate = std::move(onActivate)] { queue_.post(onActivate); });
    if (!bus.registerObject(path_, served_.get(), QDBusConnection::ExportAdaptors)) {
        served_.reset();
        log("Pomodeck Revela: the session bus refused the program's object, so this copy runs "
            "without looking for another.");
        return Claim::unavailable;
    }
    // A launch that finds the name just freed (the other copy ended) tries once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto registered =
            bus.interface()->registerService(name_, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        if (!registered.isValid()) {
            log("Pomodeck Revela: the session bus refused the program's name (" +
                registered.error().message().toStdString() +
                "), so this copy runs without looking for another.");
            return Claim::unavailable;
        }
        if (registered.value() == QDBusConnectionInterface::ServiceRegistered)
            return Claim::first;
        auto call = QDBusMessage::createMethodCall(name_, path_, applicationInterface,
                                                   QStringLiteral("Activate"));
        call << QVariantMap();
        auto answer = bus.call(call, QDBus::Block, answerTimeoutMilliseconds);
        if (answer.type() == QDBusMessage::ReplyMessage) {
            bus.unregisterObject(path_);
            served_.reset();
            return Claim::handedOver;
        }
        if (answer.errorName() != QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") &&
            answer.errorName() != QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"))
            break;
    }
    bus.unregisterObject(path_);
    served_.reset();
    return Claim::unanswered;
}

} // namespace platform::linux_desktop
