/*
 * Sends one blocking call to logind's manager object and folds the outcome into a session event
 * code plus the service's own text. A bus that isn't connected is answered before a message is
 * built. The body of a successful reply is dropped, so this suits methods whose result the caller
 * doesn't need.
 */
#include "platform/linux/logind.h"

#include <QDBusMessage>

#include "platform/session/login_window.h"

namespace platform::linux_desktop {

namespace {

// Matches whole D-Bus error names, so a name outside the three lists, such as one the service
// defines itself, becomes the general failure.
std::int32_t codeForError(const QString& name) {
    static const QStringList timedOut{"org.freedesktop.DBus.Error.NoReply",
                                      "org.freedesktop.DBus.Error.Timeout",
                                      "org.freedesktop.DBus.Error.TimedOut"};
    static const QStringList refused{"org.freedesktop.DBus.Error.AccessDenied",
                                     "org.freedesktop.DBus.Error.AuthFailed",
                                     "org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"};
    static const QStringList absent{
        "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
        "org.freedesktop.DBus.Error.NoServer", "org.freedesktop.DBus.Error.Disconnected"};
    if (timedOut.contains(name))
        return event_error::timedOut;
    if (refused.contains(name))
        return event_error::notPermitted;
    if (absent.contains(name))
        return event_error::targetNotFound;
    return event_error::failed;
}

} // namespace

LogindAnswer callLogindManager(const QDBusConnection& bus, const QString& method,
                               const QVariantList& arguments, int timeoutMs) {
    if (!bus.isConnected())
        return {event_error::targetNotFound, bus.lastError().message()};
    auto call = QDBusMessage::createMethodCall("org.freedesktop.login1", "/org/freedesktop/login1",
                                               "org.freedesktop.login1.Manager", method);
    call.setArguments(arguments);
    call.setInteractiveAuthorizationAllowed(true);
    // QDBus::Block waits without running the event loop, so on the main thread the windows stand
    // still until the answer or the timeout.
    auto reply = bus.call(call, QDBus::Block, timeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return {};
    // Without an error reply there is no error name to sort.
    if (reply.type() != QDBusMessage::ErrorMessage)
        return {event_error::failed, {}};
    return {codeForError(reply.errorName()), reply.errorMessage()};
}

} // namespace platform::linux_desktop
