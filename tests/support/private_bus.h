#pragma once

#include <string>

#include "support/reporting_daemon.h"
#include "support/temp_dir.h"

// A private D-Bus bus for tests: a dbus-daemon of its own, with its own configuration and socket
// in a temporary folder. Nothing here reaches the system's bus or the desktop session's bus.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // The address to connect to, "unix:path=...".
    const std::string& address() const { return daemon_.line; }

private:
    TempDir dir_;
    ReportingDaemon daemon_;
};
