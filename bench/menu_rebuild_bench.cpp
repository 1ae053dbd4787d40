// Rebuilding the top-level menu of 500 items, as every opening does, on the Linux system: mixed
// kinds, real files whose icons come from the desktop's theme, the icon cache emptied before
// each rebuild. Target: at most 8 ms, half a frame at 60 Hz. Beside it, the first rebuild in a
// fresh process (a cold icon theme) and, on an X server, the time from the pop-up call to the
// menu on the screen.
#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bench_linux_system.h"
#include "menu/menu_builder.h"
#include "menu/menu_icons.h"
#include "model/menu_item.h"
#include "platform/input/event_modifiers.h"
#include "platform/ui/application.h"
#include "platform/ui/menu.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using model::MenuItem;
using model::MenuItemKind;

namespace {

constexpr int itemCount = 500;

std::vector<MenuItem>* items = nullptr;

MenuItem fileItem(const fs::path& path) {
    MenuItem item(MenuItemKind::fsObject);
    item.location = model::ItemLocation::forFileURL(
        platform::Url::fileURLWithPath(path.string(), fs::is_directory(path)));
    return item;
}

// Files of many types and folders, with a few kinds of the program's own between them.
std::vector<MenuItem> makeItems(TempDir& dir) {
    static const char* extensions[] = {".txt", ".pdf", ".png", ".odt", ".sh", ".html",
                                       ".mp3", ".zip", ".csv", ".jpg", ".c",  ".desktop"};
    static const MenuItemKind::Case kinds[] = {
        MenuItemKind::separator,   MenuItemKind::recentItems, MenuItemKind::sleep,
        MenuItemKind::restart,     MenuItemKind::dockMenu,    MenuItemKind::shutdown,
        MenuItemKind::systemPrefs, MenuItemKind::lockScreen,  MenuItemKind::mountedVolumes};
    // A menu has one About and one Force Quit row, whose alternates ask the desktop.
    std::vector<MenuItem> made{MenuItem(MenuItemKind::aboutThisMac),
                               MenuItem(MenuItemKind::forceQuit)};
    for (int i = static_cast<int>(made.size()); i < itemCount; ++i) {
        if (i % 10 == 9) {
            made.emplace_back(kinds[(i / 10) % std::size(kinds)]);
        } else if (i % 10 == 8) {
            made.push_back(fileItem(dir.mkdir("Folder " + std::to_string(i))));
        } else if (i % 25 == 7) {
            MenuItem submenu(MenuItemKind::submenu);
            submenu.title = "Group " + std::to_string(i);
            for (int j = 0; j < 4; ++j)
                submenu.children.push_back(fileItem(dir.write(
                    "group/" + std::to_string(i) + "-" + std::to_string(j) + ".txt", "text")));
            made.push_back(std::move(submenu));
        } else {
            auto name = "File " + std::to_string(i) + extensions[i % std::size(extensions)];
            auto contents = name.ends_with(".desktop")
                                ? "[Desktop Entry]\nType=Application\nName=App\nExec=true\n"
                                  "Icon=text-editor\n"
                                : "data";
            made.push_back(fileItem(dir.write(name, contents)));
        }
    }
    return made;
}

// The steps of an opening: the rows of every item with their alternates, then the footer.
void rebuild(platform::Menu& menu, const std::vector<MenuItem>& model) {
    auto held = platform::application().modifierFlags();
    bool command = held & platform::event_modifier::command;
    menu.removeAllItems();
    menu.setAutoenablesItems(false);
    for (auto& item : model) {
        auto row = menu::makeMenuItem(item, command);
        if (!row)
            continue;
        menu.addItem(row);
        menu::addAlternate(menu, *row, menu::alternateItem(item));
    }
    menu::appendFooter(menu, held & platform::event_modifier::option,
                       !menu::containsQuitItem(menu));
}

void BM_RebuildTopLevelMenu(benchmark::State& state) {
    auto menu = platform::Menu::make("Top");
    for (auto _ : state) {
        menu::iconCache().empty();
        rebuild(*menu, *items);
        benchmark::DoNotOptimize(menu->numberOfItems());
    }
    state.counters["rows"] = static_cast<double>(menu->numberOfItems());
}
BENCHMARK(BM_RebuildTopLevelMenu)->Unit(benchmark::kMillisecond)->MinTime(2);

double milliseconds(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Rebuilds the menu when it opens and notes when its window is on the screen.
class TimedMenu : public platform::MenuDelegate, public QObject {
public:
    void menuNeedsUpdate(platform::Menu& menu) override {
        menu::iconCache().empty();
        rebuild(menu, *items);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !mapped) {
            if (auto* window = qobject_cast<QWindow*>(watched); window && window->isExposed()) {
                mapped = Clock::now();
                QTimer::singleShot(0, [] {
                    if (auto* popup = QApplication::activePopupWidget())
                        popup->close();
                });
            }
        }
        return false;
    }
    std::optional<Clock::time_point> mapped;
};

// The time from the pop-up call until the menu's window is exposed on the X server.
void reportMapping() {
    if (QGuiApplication::platformName() != "xcb")
        return;
    auto delegate = std::make_shared<TimedMenu>();
    auto menu = platform::Menu::make("Top");
    menu->setDelegate(delegate);
    qApp->installEventFilter(delegate.get());
    std::vector<double> times;
    for (int run = 0; run < 9; ++run) {
        delegate->mapped.reset();
        auto start = Clock::now();
        // A menu that never shows is closed after a while, so the measurement always ends.
        QTimer::singleShot(5000, [] {
            if (auto* popup = QApplication::activePopupWidget())
                popup->close();
        });
        menu->popUp({100, 700});
        if (delegate->mapped)
            times.push_back(milliseconds(*delegate->mapped - start));
    }
    qApp->removeEventFilter(delegate.get());
    if (times.empty()) {
        std::printf("pop-up to mapped menu: the menu never showed\n");
        return;
    }
    std::sort(times.begin(), times.end());
    std::printf("pop-up to mapped menu on the X server: median %.2f ms (%zu runs)\n",
                times[times.size() / 2], times.size());
}

} // namespace

int main(int argc, char** argv) {
    BenchLinuxSystem system(argc, argv);
    {
        TempDir files;
        auto model = makeItems(files);
        items = &model;
        // The first opening of the process, with the icon theme still cold.
        auto first = platform::Menu::make("Top");
        auto start = Clock::now();
        rebuild(*first, model);
        std::printf("first rebuild in a fresh process: %.2f ms for %zu rows\n",
                    milliseconds(Clock::now() - start), first->numberOfItems());
        std::fflush(stdout);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        reportMapping();
        std::printf("target: a rebuild of %d items in at most 8 ms\n", itemCount);
        items = nullptr;
    }
    return 0;
}
