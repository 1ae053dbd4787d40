// A small program that shows the Apple-menu overlay on an X11 desktop: a click on the logo box
// at the left end of each menu bar opens a menu at the pop-up point.
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "model/preferences.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/qt_screens.h"
#include "shell/apple_menu_overlay_controller.h"

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The overlay's heartbeat wakes the process ten times a second; Qt's own event dispatcher
    // wakes more cheaply than the glib one.
    qputenv("QT_NO_GLIB", "1");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    bool replaces = true, rainbow = true;
    int seconds = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-menu"))
            replaces = false;
        else if (!std::strcmp(argv[i], "--no-logo"))
            rainbow = false;
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            seconds = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr, "usage: %s [--no-menu] [--no-logo] [--seconds N]\n", argv[0]);
            return 2;
        }
    }
    // The demo's settings stay in a throwaway folder, not the program's stored preferences.
    std::string config = (std::filesystem::temp_directory_path() / "revela-demo-XXXXXX").string();
    if (!mkdtemp(config.data()))
        return 1;
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());
    {
        model::Preferences::shared().setReplacesAppleMenu(replaces);
        model::Preferences::shared().setDrawsRainbowAppleLogo(rainbow);
        auto controller = shell::AppleMenuOverlayController::make(
            [&app](platform::Point point) {
                auto at = platform::linux_desktop::desktop::fromScreen({point.x, point.y, 0, 0});
                QMenu menu;
                menu.addAction("Pomodeck Revela overlay")->setEnabled(false);
                menu.addSeparator();
                menu.addAction("Quit", &app, &QCoreApplication::quit);
                menu.exec(QPoint(static_cast<int>(at.x), static_cast<int>(at.y)));
            },
            [] { return std::nullopt; });
        std::printf("overlay panels: %zu\n", controller->windows.size());
        std::fflush(stdout);
        if (seconds > 0)
            QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        app.exec();
    }
    platform::System::install(nullptr);
    std::error_code error;
    std::filesystem::remove_all(config, error);
    return 0;
}
