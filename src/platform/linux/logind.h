#pragma once

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <cstdint>
#include <functional>

namespace platform::linux_desktop {

// Makes the bus connection on first use, so that a system that is never asked to reach the
// session does not connect at all. The program uses the system bus; tests use a private one.
using BusConnector = std::function<QDBusConnection()>;

struct LogindAnswer {
    std::int32_t code = 0; // 0, or one of the session event error codes (login_window.h)
    QString message;       // the service's error message, when it gave one
};

// Calls a method of logind's manager object, allowing interactive authorisation, and waits for
// the answer at most timeoutMs milliseconds (-1: the bus's default).
LogindAnswer callLogindManager(const QDBusConnection& bus, const QString& method,
                               const QVariantList& arguments, int timeoutMs);

} // namespace platform::linux_desktop
