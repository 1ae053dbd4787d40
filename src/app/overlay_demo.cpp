// A small program that shows the Apple-menu overlay on an X11 desktop: a click on the logo box
// at the left end of each menu bar opens the user's menu at the pop-up point, built anew at each
// opening, and its rows open files and run their items.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "menu/menu_builder.h"
#include "menu/menu_icons.h"
#include "model/hotkey_center.h"
#include "model/menu_store.h"
#include "model/preferences.h"
#include "platform/defaults/user_defaults.h"
#include "platform/input/event_modifiers.h"
#include "platform/linux/linux_system.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"
#include "shell/apple_menu_overlay_controller.h"

namespace {

// The user's menu, rebuilt from the store each time it opens, as the status item's menus are.
class UserMenu : public platform::MenuDelegate {
public:
    explicit UserMenu(model::MenuStore& store) : store_(store) {}

    void menuNeedsUpdate(platform::Menu& menu) override {
        auto held = platform::application().modifierFlags();
        bool command = held & platform::event_modifier::command;
        bool option = held & platform::event_modifier::option;
        menu.removeAllItems();
        menu.setAutoenablesItems(false);
        for (auto& item : store_.items()) {
            auto row = menu::makeMenuItem(item, command);
            if (!row)
                continue;
            menu.addItem(row);
            menu::addAlternate(menu, *row, menu::alternateItem(item));
        }
        menu::appendFooter(menu, option, !menu::containsQuitItem(menu));
    }
    void menuDidClose(platform::Menu&) override { menu::iconCache().empty(); }

private:
    model::MenuStore& store_;
};

// Copies the program's own settings (the stored menu among them) into the demo's folder, so the
// demo shows the user's menu and never writes to the real settings.
void copyProgramSettings(const std::filesystem::path& into) {
    const char* home = std::getenv("HOME");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path from = config && *config ? std::filesystem::path(config)
                                 : home             ? std::filesystem::path(home) / ".config"
                                                    : std::filesystem::path();
    std::error_code error;
    if (!from.empty() && std::filesystem::is_directory(from / "pomodeck-revela", error))
        std::filesystem::copy(from / "pomodeck-revela", into / "pomodeck-revela",
                              std::filesystem::copy_options::recursive, error);
}

} // namespace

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
    copyProgramSettings(config);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());
    {
        model::Preferences::shared().setReplacesAppleMenu(replaces);
        model::Preferences::shared().setDrawsRainbowAppleLogo(rainbow);
        model::MenuStore store(platform::facility<platform::UserDefaults>(),
                               model::HotkeyCenter::shared());
        auto userMenu = std::make_shared<UserMenu>(store);
        auto menu = platform::Menu::make("Pomodeck Revela");
        menu->setDelegate(userMenu);
        auto controller = shell::AppleMenuOverlayController::make(
            [menu](platform::Point point) { menu->popUp(point); }, [] { return std::nullopt; });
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
