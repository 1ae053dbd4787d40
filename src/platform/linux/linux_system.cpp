#include "platform/linux/linux_system.h"

#include "platform/linux/linux_script_runner.h"
#include "platform/linux/logind_login_window.h"
#include "platform/linux/qt_alert_presenter.h"
#include "platform/linux/qt_main_queue.h"

namespace platform::linux_desktop {

LinuxSystem::LinuxSystem() {
    provide<Clock>(std::make_unique<RealClock>());
    provide<MainQueue>(std::make_unique<QtMainQueue>());
    provide<BackgroundQueue>(std::make_unique<ThreadPoolQueue>());
    provide<Log>(std::make_unique<StderrLog>());
    auto& alerts = provide<AlertPresenter>(std::make_unique<QtAlertPresenter>());
    auto systemBus = [] { return QDBusConnection::systemBus(); };
    provide<LoginWindow>(std::make_unique<LogindLoginWindow>(systemBus, alerts));
    provide<ScriptRunner>(std::make_unique<LinuxScriptRunner>(systemBus));
}

LinuxSystem::~LinuxSystem() {
    destroyFacilities();
}

} // namespace platform::linux_desktop
