#pragma once

#include <string>
#include <sys/types.h>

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
    const std::string& address() const { return address_; }

private:
    TempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
};
