#pragma once

// The Linux system as the program builds it, for a benchmark: Qt on the X server of DISPLAY (or
// offscreen without one), a home and a configuration folder of its own, no session bus.
#include <QApplication>
#include <cstdlib>
#include <memory>

#include "platform/linux/linux_system.h"
#include "platform/system.h"
#include "support/temp_dir.h"

class BenchLinuxSystem {
public:
    BenchLinuxSystem(int& argc, char** argv) {
        if (!std::getenv("DISPLAY"))
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("HOME", home_.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/revela-bench-bus", 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/revela-bench-bus", 1);
        application_ = std::make_unique<QApplication>(argc, argv);
        platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());
    }
    ~BenchLinuxSystem() { platform::System::install(nullptr); }
    BenchLinuxSystem(const BenchLinuxSystem&) = delete;
    BenchLinuxSystem& operator=(const BenchLinuxSystem&) = delete;

private:
    TempDir home_;
    TempDir config_;
    std::unique_ptr<QApplication> application_;
};
