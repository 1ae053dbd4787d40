// Gives the real program a menu of 500 rows (or as many as asked) for the benchmarks: writes files
// of many types into the folder it is given, stores a top-level menu of them (with a few commands
// between) in the program's settings under $XDG_CONFIG_HOME, turns the status item and both overlay
// settings on, and prints the 500 titles the menu shows, one a line.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "menu/menu_builder.h"
#include "model/hotkey_center.h"
#include "model/menu_store.h"
#include "model/preferences.h"
#include "platform/defaults/user_defaults.h"
#include "platform/linux/linux_system.h"
#include "platform/system.h"
#include "platform/ui/menu.h"

namespace fs = std::filesystem;
using model::MenuItem;
using model::MenuItemKind;

namespace {

std::vector<MenuItem> makeItems(const fs::path& folder, int rowCount) {
    static const char* extensions[] = {".txt", ".pdf", ".png", ".odt", ".sh", ".html",
                                       ".mp3", ".zip", ".csv", ".jpg", ".c"};
    static const MenuItemKind::Case commands[] = {MenuItemKind::sleep, MenuItemKind::restart,
                                                  MenuItemKind::shutdown, MenuItemKind::lockScreen,
                                                  MenuItemKind::logOut};
    std::vector<MenuItem> items;
    for (int i = 0; i < rowCount; ++i) {
        if (i % 10 == 9) {
            items.emplace_back(commands[(i / 10) % std::size(commands)]);
            continue;
        }
        fs::path path =
            folder / ("Document " + std::to_string(i + 1) + extensions[i % std::size(extensions)]);
        if (i % 10 == 8) {
            path = folder / ("Folder " + std::to_string(i + 1));
            fs::create_directories(path);
        } else {
            std::ofstream(path) << "data";
        }
        MenuItem item(MenuItemKind::fsObject);
        item.location = model::ItemLocation{std::nullopt, path.string(), std::nullopt};
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s FOLDER [ROWS]\n", argv[0]);
        return 2;
    }
    int rowCount = argc == 3 ? std::atoi(argv[2]) : 500;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    fs::path folder = fs::absolute(argv[1]);
    fs::create_directories(folder);
    platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());
    {
        auto& preferences = model::Preferences::shared();
        preferences.setShowsStatusItem(true);
        preferences.setReplacesAppleMenu(true);
        preferences.setDrawsRainbowAppleLogo(true);
        model::MenuStore store(platform::facility<platform::UserDefaults>(),
                               model::HotkeyCenter::shared());
        store.commitItems(makeItems(folder, rowCount));
        int printed = 0;
        for (const auto& item : store.items())
            if (auto row = menu::makeMenuItem(item, false)) {
                std::printf("%s\n", row->displayedText().c_str());
                ++printed;
            }
        if (printed != rowCount) {
            std::fprintf(stderr, "the menu has %d rows, not %d\n", printed, rowCount);
            return 1;
        }
    }
    platform::System::install(nullptr);
    return 0;
}
