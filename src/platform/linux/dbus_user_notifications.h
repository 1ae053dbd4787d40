#pragma once

#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/desktop/user_notifications.h"
#include "platform/linux/logind.h"

namespace platform::linux_desktop {

class DBusUserNotificationCenter;

// Receives the notification server's signals for the centre.
class NotificationSignals : public QObject {
    Q_OBJECT
public:
    explicit NotificationSignals(DBusUserNotificationCenter& center) : center_(center) {}

public slots:
    void actionInvoked(const QDBusMessage& message);
    void notificationClosed(const QDBusMessage& message);

private:
    DBusUserNotificationCenter& center_;
};

// User notifications through the desktop's notification server (org.freedesktop.Notifications)
// on the session bus. Permission is a server that lists "actions" among its capabilities, since
// a notification that cannot be clicked cannot bring anything back. Signals count only from the
// server that delivered the notification. Main thread only.
class DBusUserNotificationCenter : public UserNotificationCenter {
public:
    struct Options {
        // Whether one of the program's windows is active.
        std::function<bool()> isActive;
        // The application name the server shows.
        QString applicationName;
        int capabilitiesTimeoutMs = 5000;
    };

    DBusUserNotificationCenter(BusConnector bus, Options options);
    ~DBusUserNotificationCenter() override;

    void requestAuthorization(unsigned options, AuthorizationCompletion completion) override;
    void add(const NotificationRequest& request) override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;

    // The server's id of the delivered notification with the identifier, once the server answered.
    std::optional<std::uint32_t> notificationID(const std::string& identifier) const;

private:
    friend class NotificationSignals;
    struct Delivered {
        NotificationRequest request;
        std::uint32_t id = 0;
        // The unique bus name of the server that delivered it.
        QString server;
    };

    QDBusConnection& bus();
    void withCapabilities(std::function<void(std::optional<QStringList>, QString error)> then);
    void send(const NotificationRequest& request, const QStringList& capabilities);
    void actionInvoked(const QDBusMessage& message);
    void notificationClosed(const QDBusMessage& message);
    Delivered* byServerId(const QString& server, std::uint32_t id);

    BusConnector connector_;
    Options options_;
    std::optional<QDBusConnection> bus_;
    NotificationSignals signals_;
    std::optional<QStringList> capabilities_;
    std::map<std::string, Delivered> delivered_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform::linux_desktop
