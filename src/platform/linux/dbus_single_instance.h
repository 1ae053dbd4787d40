#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "platform/desktop/single_instance.h"
#include "platform/linux/logind.h"

namespace platform {
class MainQueue;
}

namespace platform::linux_desktop {

// org.freedesktop.Application, as far as the program serves it: Activate brings the running
// copy forward. Its platform data comes from any client of the session and is not read.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    ApplicationAdaptor(QObject* parent, std::function<void()> activated);

public slots:
    void Activate(const QVariantMap& platformData);

private:
    std::function<void()> activated_;
};

// The program's services for later launches: Perform hands over a service's message and a
// text/uri-list of files, and answers the service's error text, empty when it took the request.
class ServicesAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quellwright.PomodeckRevela.Services")

public:
    using Handler = std::function<void(ServiceRequest, const QDBusMessage&)>;
    ServicesAdaptor(QObject* parent, Handler perform);

public slots:
    QString Perform(const QString& message, const QString& uriList, const QDBusMessage& call);

private:
    Handler perform_;
};

// One copy per session through a name on the session bus, which the bus grants to one client
// at a time and frees when that process ends: no stale socket and no race between two launches.
// The first copy serves Activate at the name's object path; a later launch calls it.
class DBusSingleInstance : public SingleInstance {
public:
    // The name is the program's identifier ("com.quellwright.PomodeckRevela"), its object path
    // the same with slashes ("/com/quellwright/PomodeckRevela").
    // The bus is the session bus unless a test gives its own.
    DBusSingleInstance(QString name, MainQueue& queue, BusConnector bus = {});
    ~DBusSingleInstance() override;
    Claim claim(std::function<void()> onActivate) override;
    Claim claim(std::function<void()> onActivate, const ServiceRequest& request,
                std::optional<std::string>& error) override;
    void release() override;

    static constexpr int answerTimeoutMilliseconds = 5000;
    // A service may take its time (an alert of the running copy can wait for the user).
    static constexpr int serviceTimeoutMilliseconds = 60000;

private:
    Claim claimName(std::function<void()> onActivate, const ServiceRequest* request,
                    std::optional<std::string>* error);
    QDBusConnection bus();
    void stopServing(QDBusConnection& bus);

    QString name_;
    QString path_;
    MainQueue& queue_;
    BusConnector connector_;
    std::unique_ptr<QObject> served_;
    bool ownsName_ = false;
};

} // namespace platform::linux_desktop
