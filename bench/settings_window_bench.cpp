// The settings window on a menu of 5,000 items (offscreen Qt, the Linux system): opening it on
// the Menu tab to the outline's first paint, beside a QTreeView over a QStandardItemModel of the
// same tree built up front, and beside both our outline alone at the peer's size (the same rows,
// column and first paint, without the tabs, toolbar and palette); and a drag-move in the
// outline, the editor's own share (reading the drop, dropItems, the outline's reset, the
// relayout to the next paint) beside the store's moveItems of the same move.
#include <QApplication>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>

#include "menu_tree.h"
#include "model/hotkey_center.h"
#include "model/menu_editor_drop.h"
#include "model/menu_store.h"
#include "platform/defaults/user_defaults.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/qt_transfer_items.h"
#include "settings/menu_item_list.h"
#include "settings/views/menu_editor_widget.h"
#include "settings/views/outline_view.h"
#include "settings/views/settings_window.h"
#include "support/temp_dir.h"

using model::MenuItem;
using model::MenuItemKind;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int menuSize = 5'000;

struct Fixture {
    Fixture() {
        store = std::make_unique<model::MenuStore>(
            platform::System::current().get<platform::UserDefaults>(),
            model::HotkeyCenter::shared());
        store->commitItems(makeTree(menuSize, dir.mkdir("files")));
    }
    TempDir dir;
    std::unique_ptr<model::MenuStore> store;
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

// Notes when the widget has been painted.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget& widget) { widget.installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

void untilPainted(PaintWatch& watch) {
    while (!watch.painted)
        QCoreApplication::processEvents();
    // The paint itself ran within the last pass.
    QCoreApplication::processEvents();
}

// Opens the window on the Menu tab and returns the seconds to the outline's first paint.
double openMenuTab(model::MenuStore& store) {
    auto start = Clock::now();
    auto window = settings::views::makeSettingsWindow(store);
    window->tabs()->setCurrentIndex(1);
    PaintWatch watch(*window->menuTab()->outline()->viewport());
    window->show();
    untilPainted(watch);
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    window.reset();
    QCoreApplication::processEvents();
    return seconds;
}

void BM_OpenMenuTab(benchmark::State& state) {
    auto& f = fixture();
    // Once untimed, so that neither side pays for the first font and style lookups.
    openMenuTab(*f.store);
    for (auto _ : state)
        state.SetIterationTime(openMenuTab(*f.store));
}

// Shows a tree view at the window's size and returns the seconds from start to its first paint.
double showUntilPainted(QTreeView& view, Clock::time_point start) {
    view.resize(640, 500);
    PaintWatch watch(*view.viewport());
    view.show();
    untilPainted(watch);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The outline alone, our view over our model in a top-level view of the peer's size: the same
// rows, column and first paint as the peer, without the window around it.
double openOutline(model::MenuStore& store) {
    auto start = Clock::now();
    settings::MenuEditorTab tab(store);
    settings::views::OutlineView view(tab.actions());
    return showUntilPainted(view, start);
}

void BM_OpenOutlineAlone(benchmark::State& state) {
    auto& f = fixture();
    openOutline(*f.store);
    for (auto _ : state)
        state.SetIterationTime(openOutline(*f.store));
}

void addRows(QStandardItem& parent, const std::vector<MenuItem>& items) {
    for (const auto& item : items) {
        auto* row = new QStandardItem(QString::fromStdString(item.displayTitle()));
        addRows(*row, item.children);
        parent.appendRow(row);
    }
}

double openPeer(const std::vector<MenuItem>& items) {
    auto start = Clock::now();
    QStandardItemModel model;
    addRows(*model.invisibleRootItem(), items);
    QTreeView view;
    view.setHeaderHidden(true);
    view.setUniformRowHeights(true);
    view.setModel(&model);
    return showUntilPainted(view, start);
}

void BM_OpenPeerTreeView(benchmark::State& state) {
    auto& f = fixture();
    openPeer(f.store->items());
    for (auto _ : state)
        state.SetIterationTime(openPeer(f.store->items()));
}

// Moves the first group's first item into the last group and back, so every run starts alike.
struct MoveCase {
    platform::Uuid moved;
    platform::Uuid from;
    platform::Uuid to;
};

MoveCase moveCase(model::MenuStore& store) {
    const auto& items = store.items();
    return {items.front().children.front().id, items.front().id, items.back().id};
}

// The drop runs the editor's steps one after another, each timed: reading the drop from its Qt
// data, dropItems' own part (finding the dragged item in the menu, revealing it), and the
// outline's reset and relayout to the next paint; the store's moveItems between them is the
// commit, timed beside them.
void BM_DragMoveEditorShare(benchmark::State& state) {
    auto& f = fixture();
    auto window = settings::views::makeSettingsWindow(*f.store);
    window->tabs()->setCurrentIndex(1);
    window->show();
    QCoreApplication::processEvents();
    auto& outline = *window->menuTab()->outline();
    auto actions = window->menuTab()->tab().actions();
    auto move = moveCase(*f.store);
    auto seconds = [](Clock::time_point since) {
        return std::chrono::duration<double>(Clock::now() - since).count();
    };
    double editor = 0, commit = 0;
    bool forth = true;
    for (auto _ : state) {
        const auto* item = f.store->findItem(move.moved);
        auto mime =
            platform::linux_desktop::mimeDataFor({*model::menuItemTransferRepresentation(*item)});
        model::MenuInsertionPoint point{forth ? move.to : move.from, 0};
        PaintWatch watch(*outline.viewport());

        auto start = Clock::now();
        auto drops = settings::dropValues(
            platform::transferItemsFromPasteboard(platform::linux_desktop::pasteboardOf(*mime)));
        std::vector<platform::Uuid> kept;
        for (const auto& drop : drops)
            if (drop.draggedItem() && f.store->findItem(drop.draggedItem()->id))
                kept.push_back(drop.draggedItem()->id);
        double own = seconds(start);

        auto commitStart = Clock::now();
        f.store->moveItems(kept, point);
        double commitTime = seconds(commitStart);

        auto revealStart = Clock::now();
        actions.revealInserted(kept, point.parent);
        untilPainted(watch);
        own += seconds(revealStart);

        editor += own;
        commit += commitTime;
        state.SetIterationTime(own);
        forth = !forth;
    }
    auto runs = static_cast<double>(state.iterations());
    state.counters["editor_ms"] = editor / runs * 1e3;
    state.counters["commit_ms"] = commit / runs * 1e3;
    state.counters["editor_per_commit"] = editor / commit;
}

} // namespace

BENCHMARK(BM_OpenMenuTab)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenOutlineAlone)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPeerTreeView)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragMoveEditorShare)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/revela-bench-bus", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/revela-bench-bus", 1);
    QApplication app(argc, argv);
    platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::System::install(nullptr);
    return 0;
}
