#pragma once

#include "platform/system.h"

namespace platform::linux_desktop {

// The real system on a Linux X11 desktop. Needs a QApplication to exist for its whole life.
class LinuxSystem : public System {
public:
    LinuxSystem();
    ~LinuxSystem() override;
};

} // namespace platform::linux_desktop
