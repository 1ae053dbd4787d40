// The program: the menu behind the logo of every menu bar and behind the status item, with its
// global hot keys and its settings window.
#include <QApplication>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/pomodeck_revela_app.h"
#include "platform/desktop/services.h"
#include "platform/desktop/single_instance.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/qt_menu_bar.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "settings/views/settings_window.h"
#include "shell/launch_steps.h"

namespace {

// The one settings window, made at the first Settings command, with the main menu as its menu
// bar: the desktop shows no menu bar of the program's own.
class SettingsScene {
public:
    void show(model::MenuStore& store) {
        if (!window_) {
            window_ = settings::views::makeSettingsWindow(store);
            platform::linux_desktop::installMenuBar(*window_, platform::application().mainMenu());
        }
        settings::views::showSettingsWindow(*window_);
    }

private:
    std::unique_ptr<settings::views::SettingsWindow> window_;
};

// Claims the program's place in the session. A status when this launch ends here: another copy
// runs and took the request (or did not answer).
std::optional<int> claimSingleInstance(const std::vector<std::string>& arguments) {
    auto& channel = platform::singleInstance();
    platform::serveSingleInstanceRequests(channel);
    auto reopen = [] { platform::application().reopen(); };
    if (auto request = shell::launchServiceRequest(arguments))
        return shell::claimWithServiceRequest(reopen, *request);
    switch (channel.claim(reopen)) {
    case platform::SingleInstance::Claim::handedOver:
        return 0;
    case platform::SingleInstance::Claim::unanswered:
        std::fprintf(stderr, "Pomodeck Revela is already running but did not answer.\n");
        return 1;
    case platform::SingleInstance::Claim::first:
    case platform::SingleInstance::Claim::unavailable:
        break;
    }
    return std::nullopt;
}

int run(const std::vector<std::string>& arguments) {
    if (auto status = claimSingleInstance(arguments))
        return *status;
    // Only the program's commands hold the scene, so it goes with them, before the store that its
    // window shows.
    app::PomodeckRevelaApp program([settings = std::make_shared<SettingsScene>()](
                                       model::MenuStore& store) { settings->show(store); });
    program.launch();
    return QApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    // Global hot keys and the overlay need X11; under Wayland the program runs on XWayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The overlay's heartbeat wakes the process ten times a second; Qt's own event dispatcher
    // wakes more cheaply than the glib one.
    qputenv("QT_NO_GLIB", "1");
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pomodeck Revela"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quellwright.PomodeckRevela"));
    // The program lives in the menu bar: closing its last window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt took its own options out of the arguments; the rest are the program's.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());
    int status = run(arguments);
    platform::System::install(nullptr);
    return status;
}
