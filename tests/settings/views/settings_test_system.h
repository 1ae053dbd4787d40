#pragma once

#include <memory>

#include "platform/desktop/user_notifications.h"
#include "platform/linux/linux_system.h"
#include "platform/network/software_update.h"
#include "platform/sim/sim_software_update.h"
#include "platform/sim/sim_user_notifications.h"
#include "platform/ui/application.h"

// The Linux system for the settings window's gui and x11 tests and benchmark. The update
// framework and the notification centre, which the Linux system does not have yet, are the
// simulated ones; everything else is the real desktop.
class SettingsTestSystem : public platform::linux_desktop::LinuxSystem {
public:
    SettingsTestSystem() {
        if (!find<platform::SoftwareUpdate>())
            provide<platform::SoftwareUpdate>(std::make_unique<platform::sim::SimSoftwareUpdate>());
        if (!find<platform::UserNotificationCenter>())
            provide<platform::UserNotificationCenter>(
                std::make_unique<platform::sim::SimUserNotificationCenter>(
                    get<platform::Application>()));
    }
    ~SettingsTestSystem() override { destroyFacilities(); }
};
