#include "platform/linux/linux_system.h"

#include "platform/linux/qt_main_queue.h"
#include "platform/linux/x11_hot_keys.h"
#include "platform/linux/x11_keyboard_input.h"

namespace platform::linux_desktop {

LinuxSystem::LinuxSystem() {
    provide<Clock>(std::make_unique<RealClock>());
    provide<MainQueue>(std::make_unique<QtMainQueue>());
    provide<BackgroundQueue>(std::make_unique<ThreadPoolQueue>());
    provide<Log>(std::make_unique<StderrLog>());
    provide<HotKeys>(std::make_unique<X11HotKeys>());
    provide<KeyboardInput>(std::make_unique<X11KeyboardInput>());
}

LinuxSystem::~LinuxSystem() {
    destroyFacilities();
}

} // namespace platform::linux_desktop
