/*
 * Shows notifications through asynchronous calls to the desktop's notification server and passes
 * clicks on them to the delegate. add lets the delegate decide while the program is active,
 * fetches the server's capabilities if none are cached, and send then calls Notify. The server's
 * answer creates the entry in delivered_ that replacement, removal, clicks and closing look up.
 * Callbacks that can arrive late hold a weak pointer to alive_ and do nothing once the centre is
 * gone.
 */
#include "platform/linux/dbus_user_notifications.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace platform::linux_desktop {

namespace {

const QString service = "org.freedesktop.Notifications";
const QString path = "/org/freedesktop/Notifications";
const QString interface = "org.freedesktop.Notifications";

QDBusMessage call(const QString& method, const QVariantList& arguments = {}) {
    auto message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return message;
}

// Calls then with the reply once it comes, unless the centre has gone.
void whenAnswered(QDBusConnection& bus, const QDBusMessage& message, int timeoutMs,
                  const std::weak_ptr<bool>& alive,
                  std::function<void(const QDBusMessage& reply)> then) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, alive, then = std::move(then)] {
                         // Nothing else owns the watcher, so it deletes itself; deleteLater,
                         // because it is still emitting finished and its reply is read below.
                         watcher->deleteLater();
                         // alive_ holds the only lasting reference to the flag, so lock fails once
                         // the centre is destroyed. Errors and timeouts pass through here too, so
                         // each callback checks the reply's type.
                         if (alive.lock())
                             then(watcher->reply());
                     });
}

} // namespace

// Takes the whole message rather than its arguments, because the centre also needs the sender's
// bus name.
void NotificationSignals::actionInvoked(const QDBusMessage& message) {
    center_.actionInvoked(message);
}

void NotificationSignals::notificationClosed(const QDBusMessage& message) {
    center_.notificationClosed(message);
}

DBusUserNotificationCenter::DBusUserNotificationCenter(BusConnector bus, Options options)
    : connector_(std::move(bus)), options_(std::move(options)), signals_(*this) {}

DBusUserNotificationCenter::~DBusUserNotificationCenter() {
    // Empty when the centre was never used; going through bus() here would open a connection just
    // to close down.
    if (bus_) {
        bus_->disconnect(service, path, interface, "ActionInvoked", &signals_,
                         SLOT(actionInvoked(QDBusMessage)));
        bus_->disconnect(service, path, interface, "NotificationClosed", &signals_,
                         SLOT(notificationClosed(QDBusMessage)));
    }
}

// Connects on first use and subscribes to both signals once. The result is kept even when the
// connection failed, so callers check isConnected before they use it.
QDBusConnection& DBusUserNotificationCenter::bus() {
    if (!bus_) {
        bus_ = connector_();
        if (bus_->isConnected()) {
            bus_->connect(service, path, interface, "ActionInvoked", &signals_,
                          SLOT(actionInvoked(QDBusMessage)));
            bus_->connect(service, path, interface, "NotificationClosed", &signals_,
                          SLOT(notificationClosed(QDBusMessage)));
        }
    }
    return *bus_;
}

// Runs then at once when there is no connection, otherwise when the server answers or the timeout
// ends the call. A failure leaves capabilities_ as it was, so while nothing is cached the next add
// asks again.
void DBusUserNotificationCenter::withCapabilities(
    std::function<void(std::optional<QStringList>, QString error)> then) {
    auto& connection = bus();
    if (!connection.isConnected()) {
        then(std::nullopt, connection.lastError().message());
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    whenAnswered(connection, call("GetCapabilities"), options_.capabilitiesTimeoutMs, alive,
                 [this, then = std::move(then)](const QDBusMessage& reply) {
                     // A reply without arguments counts as a failure too, though its error text is
                     // then empty.
                     if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                         return then(std::nullopt, reply.errorMessage());
                     capabilities_ = reply.arguments().front().toStringList();
                     then(capabilities_, {});
                 });
}

// Asks the server even when capabilities are cached, and so refreshes them. There are three
// outcomes: no usable answer gives false with a failure, an answer without "actions" gives false
// without one, and an answer with it gives true.
void DBusUserNotificationCenter::requestAuthorization(unsigned,
                                                      AuthorizationCompletion completion) {
    withCapabilities([completion = std::move(completion)](std::optional<QStringList> capabilities,
                                                          const QString& error) {
        if (!capabilities)
            return completion(false,
                              Failure{"UNErrorDomain", 1,
                                      "No notification server answered: " + error.toStdString()});
        completion(capabilities->contains("actions"), std::nullopt);
    });
}

void DBusUserNotificationCenter::add(const NotificationRequest& request) {
    // Holds its own copy of the request, as it may run after add has returned.
    auto deliver = [this, request] {
        if (capabilities_) {
            send(request, *capabilities_);
            return;
        }
        withCapabilities([this, request](std::optional<QStringList> capabilities, const QString&) {
            if (capabilities)
                send(request, *capabilities);
        });
    };
    auto delegate = this->delegate();
    // Without an isActive callback, an active window or a delegate there is nobody to ask, and the
    // notification goes straight out.
    if (options_.isActive && options_.isActive() && delegate) {
        std::weak_ptr<bool> alive = alive_;
        delegate->willPresentNotification(request, [alive, deliver](unsigned presentation) {
            // The flag is tested first because deliver uses the centre. The presentation is a bit
            // mask: without the banner bit nothing is sent, whatever else is set.
            if (alive.lock() && (presentation & notification_presentation::banner))
                deliver();
        });
        return;
    }
    deliver();
}

void DBusUserNotificationCenter::send(const NotificationRequest& request,
                                      const QStringList& capabilities) {
    auto& connection = bus();
    if (!connection.isConnected())
        return;
    // Zero asks the server for a new notification. If an earlier one with this identifier was
    // answered with id 7, sending 7 replaces it on screen instead of adding a second.
    std::uint32_t replaces = 0;
    if (auto it = delivered_.find(request.identifier); it != delivered_.end())
        replaces = it->second.id;
    auto body = QString::fromStdString(request.content.body);
    // A server with body-markup parses the body, so text such as "a < b" must be escaped to show
    // as typed. Other servers would show the escapes themselves.
    if (capabilities.contains("body-markup"))
        body = body.toHtmlEscaped();
    QVariantMap hints;
    if (request.content.sound)
        hints["sound-name"] = QString("message-new-instant");
    // Types and order must match Notify's signature, hence the explicit unsigned id. The actions
    // are pairs of key and label; "default" is the key reported when the notification itself is
    // clicked. The final -1 leaves the expiry to the server.
    auto message = call("Notify", {options_.applicationName, QVariant::fromValue(replaces),
                                   QString(), QString::fromStdString(request.content.title), body,
                                   QStringList{"default", "Show"}, hints, -1});
    std::weak_ptr<bool> alive = alive_;
    whenAnswered(connection, message, -1, alive, [this, request](const QDBusMessage& reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        // Recorded only now, since the id comes from the answer. The answer's service is the
        // sender's unique name, the same form in which the signals carry it.
        delivered_[request.identifier] =
            Delivered{request, reply.arguments().front().toUInt(), reply.service()};
    });
}

void DBusUserNotificationCenter::removeDeliveredNotifications(
    const std::vector<std::string>& identifiers) {
    for (const auto& identifier : identifiers) {
        auto it = delivered_.find(identifier);
        if (it == delivered_.end())
            continue;
        // Copied first, because erasing the entry invalidates the iterator. The server's later
        // NotificationClosed then finds nothing to erase.
        auto id = it->second.id;
        delivered_.erase(it);
        auto& connection = bus();
        if (connection.isConnected())
            connection.call(call("CloseNotification", {QVariant::fromValue(id)}), QDBus::NoBlock);
    }
}

std::optional<std::uint32_t>
DBusUserNotificationCenter::notificationID(const std::string& identifier) const {
    if (auto it = delivered_.find(identifier); it != delivered_.end())
        return it->second.id;
    return std::nullopt;
}

// Searches by value, as the map is keyed by the program's identifier. The id alone is not enough:
// a restarted server may give the same number again. The pointer is valid only while the entry
// stays in the map.
DBusUserNotificationCenter::Delivered* DBusUserNotificationCenter::byServerId(const QString& server,
                                                                              std::uint32_t id) {
    for (auto& [identifier, delivered] : delivered_)
        if (delivered.id == id && delivered.server == server)
            return &delivered;
    return nullptr;
}

void DBusUserNotificationCenter::actionInvoked(const QDBusMessage& message) {
    auto arguments = message.arguments();
    if (arguments.size() < 2)
        return;
    // The server also signals clicks on other applications' notifications; those match no entry
    // and are ignored.
    auto* delivered = byServerId(message.service(), arguments[0].toUInt());
    auto delegate = this->delegate();
    if (!delivered || !delegate)
        return;
    NotificationResponse response{delivered->request, arguments[1].toString().toStdString()};
    delegate->didReceiveNotificationResponse(response, [] {});
}

void DBusUserNotificationCenter::notificationClosed(const QDBusMessage& message) {
    auto arguments = message.arguments();
    if (arguments.isEmpty())
        return;
    // Erases only what this server delivered under this id. The identifier then counts as new, so
    // the next send with it passes zero.
    std::erase_if(delivered_, [&](const auto& entry) {
        return entry.second.id == arguments[0].toUInt() && entry.second.server == message.service();
    });
}

} // namespace platform::linux_desktop
