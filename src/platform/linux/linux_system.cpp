#include "platform/linux/linux_system.h"

#include "platform/linux/linux_home_directory.h"
#include "platform/linux/qt_main_queue.h"

namespace platform::linux_desktop {

LinuxSystem::LinuxSystem() {
    provide<Clock>(std::make_unique<RealClock>());
    provide<MainQueue>(std::make_unique<QtMainQueue>());
    provide<BackgroundQueue>(std::make_unique<ThreadPoolQueue>());
    provide<Log>(std::make_unique<StderrLog>());
    provide<HomeDirectory>(std::make_unique<LinuxHomeDirectory>());
}

LinuxSystem::~LinuxSystem() {
    destroyFacilities();
}

} // namespace platform::linux_desktop
