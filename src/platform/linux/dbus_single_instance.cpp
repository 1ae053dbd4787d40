/*
 * Keeps one copy per session by holding a name on the bus. claimName serves an object at the path
 * made from the name, then asks for the name; if another client holds it, claimName calls Perform
 * or Activate on that client's object and blocks for the answer. Calls from later launches arrive
 * in the two adaptors, whose handlers post the work to the main queue. served_ and ownsName_
 * record what has to be undone: release gives back both the object and the name, the destructor
 * only the object.
 */
#include "platform/linux/dbus_single_instance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <cstdlib>
#include <cstring>

#include "platform/desktop/application_launcher.h"
#include "platform/log.h"
#include "platform/main_queue.h"

namespace platform::linux_desktop {

namespace {
const QString applicationInterface = QStringLiteral("org.freedesktop.Application");
const QString servicesInterface = QStringLiteral("com.quellwright.PomodeckRevela.Services");

// Whether this launch was started by a running copy in its own place; the marker is not passed
// on to what this copy starts.
bool startedAsNewInstance() {
    std::string name(newInstanceEnvironmentVariable);
    const char* value = std::getenv(name.c_str());
    // Compared before unsetenv, since the pointer from getenv may not outlive the variable. Only
    // exactly "1" marks the launch; "0" or an unset variable does not.
    bool marked = value && std::strcmp(value, "1") == 0;
    unsetenv(name.c_str());
    return marked;
}
} // namespace

ServicesAdaptor::ServicesAdaptor(QObject* parent, Handler perform)
    : QDBusAbstractAdaptor(parent), perform_(std::move(perform)) {}

QString ServicesAdaptor::Perform(const QString& message, const QString& uriList,
                                 const QDBusMessage& call) {
    // The answer goes out once the service has answered, on a later turn.
    call.setDelayedReply(true);
    // The call message goes along because the answer is built from it later. Qt drops the empty
    // string returned below, as the reply was declared delayed.
    perform_({message.toStdString(), uriList.toStdString()}, call);
    return {};
}

ApplicationAdaptor::ApplicationAdaptor(QObject* parent, std::function<void()> activated)
    : QDBusAbstractAdaptor(parent), activated_(std::move(activated)) {}

void ApplicationAdaptor::Activate(const QVariantMap& platformData) {
    (void)platformData;
    if (activated_)
        activated_();
}

DBusSingleInstance::DBusSingleInstance(QString name, MainQueue& queue, BusConnector bus)
    : name_(std::move(name)), queue_(queue), connector_(std::move(bus)) {
    // Works on a temporary copy, because QString::replace changes its string in place and name_
    // must keep its dots for registerService.
    path_ = QLatin1Char('/') + QString(name_).replace(QLatin1Char('.'), QLatin1Char('/'));
}

DBusSingleInstance::~DBusSingleInstance() {
    if (served_) {
        auto connection = bus();
        connection.unregisterObject(path_);
    }
}

// An empty connector selects the session bus. QDBusConnection is a handle, so copies of it refer
// to one shared connection.
QDBusConnection DBusSingleInstance::bus() {
    return connector_ ? connector_() : QDBusConnection::sessionBus();
}

// The path is taken down before the object behind it is destroyed. The emptied served_ also tells
// release and the destructor that nothing is left to unregister.
void DBusSingleInstance::stopServing(QDBusConnection& bus) {
    bus.unregisterObject(path_);
    served_.reset();
}

void DBusSingleInstance::release() {
    auto connection = bus();
    if (served_)
        stopServing(connection);
    // A closed connection has already lost its names on the bus, so then only the flag needs
    // clearing.
    if (ownsName_ && connection.isConnected())
        connection.interface()->unregisterService(name_);
    ownsName_ = false;
}

SingleInstance::Claim DBusSingleInstance::claim(std::function<void()> onActivate) {
    return claimName(std::move(onActivate), nullptr, nullptr);
}

SingleInstance::Claim DBusSingleInstance::claim(std::function<void()> onActivate,
                                                const ServiceRequest& request,
                                                std::optional<std::string>& error) {
    return claimName(std::move(onActivate), &request, &error);
}

SingleInstance::Claim DBusSingleInstance::claimName(std::function<void()> onActivate,
                                                    const ServiceRequest* request,
                                                    std::optional<std::string>* error) {
    // Read before the first return, so that the marker leaves the environment on every path.
    bool newInstance = startedAsNewInstance();
    auto bus = this->bus();
    if (!bus.isConnected()) {
        log("Pomodeck Revela: no session bus, so this copy runs without looking for another.");
        return Claim::unavailable;
    }
    // The object is served before the name is taken, so that a launch that finds the name finds
    // the object too.
    served_ = std::make_unique<QObject>();
    // The adaptors must be attached before registerObject exports them. As children of served_
    // they are deleted with it, so no other owner is needed.
    new ApplicationAdaptor(served_.get(),
                           [this, onActivate = std::move(onActivate)] { queue_.post(onActivate); });
    new ServicesAdaptor(
        served_.get(), [this, bus](ServiceRequest request, const QDBusMessage& call) {
            // The connection and the call are captured by value, because the answer is sent after
            // the D-Bus slot has returned.
            queue_.post([this, bus, request = std::move(request), call] {
                auto reply = [bus, call](std::optional<std::string> answer) {
                    auto connection = bus;
                    // No error text goes out as an empty string, which claimName in the calling
                    // copy turns back into nullopt.
                    connection.send(call.createReply(QString::fromStdString(answer.value_or(""))));
                };
                // Looked up when the request runs, not at the claim. Without a handler the caller
                // still gets an answer at once instead of waiting out its 60 seconds.
                if (!serviceHandler())
                    return reply("Pomodeck Revela does not take such requests.");
                serviceHandler()(std::move(request), reply);
            });
        });
    if (!bus.registerObject(path_, served_.get(), QDBusConnection::ExportAdaptors)) {
        served_.reset();
        log("Pomodeck Revela: the session bus refused the program's object, so this copy runs "
            "without looking for another.");
        return Claim::unavailable;
    }
    // A launch that finds the name just freed (the other copy ended) tries once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // DontQueueService makes the bus say at once that the name is taken, instead of lining
        // this copy up to inherit it later. DontAllowReplacement keeps a later launch from taking
        // the name over.
        auto registered =
            bus.interface()->registerService(name_, QDBusConnectionInterface::DontQueueService,
                                             QDBusConnectionInterface::DontAllowReplacement);
        // Invalid means that the request itself failed. A name held by another client is a valid
        // reply with a different value and goes on below.
        if (!registered.isValid()) {
            log("Pomodeck Revela: the session bus refused the program's name (" +
                registered.error().message().toStdString() +
                "), so this copy runs without looking for another.");
            return Claim::unavailable;
        }
        if (registered.value() == QDBusConnectionInterface::ServiceRegistered) {
            ownsName_ = true;
            return Claim::first;
        }
        // The marker counts only while the name is taken: if the copy that started this one has
        // already released it, the registration above made this one the first.
        if (newInstance) {
            // Started in a running copy's place: this copy runs, and hands nothing over.
            log("Pomodeck Revela: started as a new copy while the name is still taken, so this "
                "copy runs without it.");
            return Claim::unavailable;
        }
        auto call = request ? QDBusMessage::createMethodCall(name_, path_, servicesInterface,
                                                             QStringLiteral("Perform"))
                            : QDBusMessage::createMethodCall(name_, path_, applicationInterface,
                                                             QStringLiteral("Activate"));
        // The order matches Perform's parameters. Activate needs its map even when empty, since
        // the argument is part of the method's signature.
        if (request)
            call << QString::fromStdString(request->message)
                 << QString::fromStdString(request->uriList);
        else
            call << QVariantMap();
        // Blocks this thread for up to 60000 ms with a request and 5000 ms without. A timeout
        // comes back as an error message, not as a reply.
        auto answer = bus.call(call, QDBus::Block,
                               request ? serviceTimeoutMilliseconds : answerTimeoutMilliseconds);
        if (answer.type() == QDBusMessage::ReplyMessage) {
            stopServing(bus);
            if (error) {
                // The request counts as handed over even when the service refused it; the refusal
                // is only in the text. An empty or absent text means that it was taken.
                auto text = answer.arguments().isEmpty() ? QString()
                                                         : answer.arguments().front().toString();
                *error = text.isEmpty() ? std::nullopt : std::optional(text.toStdString());
            }
            return Claim::handedOver;
        }
        // These two errors mean that the name had no owner when the call arrived, so attempt 1 can
        // register it. Any other error, a timeout included, ends the loop, so a claim waits out at
        // most one timeout.
        if (answer.errorName() != QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown") &&
            answer.errorName() != QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"))
            break;
    }
    // Reached when the owner failed to answer, or when the name was found taken and then ownerless
    // on both attempts.
    stopServing(bus);
    return Claim::unanswered;
}

} // namespace platform::linux_desktop
