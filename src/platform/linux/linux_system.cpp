#include "platform/linux/linux_system.h"

#include "platform/file_resources.h"
#include "platform/linux/linux_home_directory.h"
#include "platform/linux/passwd_user_account.h"
#include "platform/linux/qt_main_queue.h"
#include "platform/linux/x11_hot_keys.h"
#include "platform/linux/x11_keyboard_input.h"
#include "platform/system_paths.h"

namespace platform::linux_desktop {

LinuxSystem::LinuxSystem() {
    provide<Clock>(std::make_unique<RealClock>());
    provide<MainQueue>(std::make_unique<QtMainQueue>());
    provide<BackgroundQueue>(std::make_unique<ThreadPoolQueue>());
    provide<Log>(std::make_unique<StderrLog>());
    provide<SystemPaths>(std::make_unique<PlainSystemPaths>());
    provide<UserAccount>(std::make_unique<PasswdUserAccount>());
    provide<FileResources>(
        std::make_unique<MountTableFileResources>("/proc/self/mountinfo", "/dev/disk/by-label"));
    provide<HotKeys>(std::make_unique<X11HotKeys>());
    provide<KeyboardInput>(std::make_unique<X11KeyboardInput>());
    provide<HomeDirectory>(std::make_unique<LinuxHomeDirectory>());
}

LinuxSystem::~LinuxSystem() {
    destroyFacilities();
}

} // namespace platform::linux_desktop
