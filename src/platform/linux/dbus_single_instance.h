#pragma once

#include <QDBusAbstractAdaptor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>

#include "platform/desktop/single_instance.h"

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

// One copy per session through a name on the session bus, which the bus grants to one client
// at a time and frees when that process ends: no stale socket and no race between two launches.
// The first copy serves Activate at the name's object path; a later launch calls it.
class DBusSingleInstance : public SingleInstance {
public:
    // The name is the program's identifier ("com.quellwright.PomodeckRevela"), its object path
    // the same with slashes ("/com/quellwright/PomodeckRevela").
    DBusSingleInstance(QString name, MainQueue& queue);
    ~DBusSingleInstance() override;
    Claim claim(std::function<void()> onActivate) override;

    static constexpr int answerTimeoutMilliseconds = 5000;

private:
    QString name_;
    QString path_;
    MainQueue& queue_;
    std::unique_ptr<QObject> served_;
};

} // namespace platform::linux_desktop
