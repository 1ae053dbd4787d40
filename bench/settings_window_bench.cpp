// The settings window on a menu of 5,000 items (offscreen Qt, the Linux system): opening it on
// the Menu tab to the outline's first paint, beside a QTreeView over a QStandardItemModel of the
// same tree built up front; and a drag-move in the outline, the editor's own share (reading the
// drop, dropItems, the outline's reset, the relayout to the next paint) beside the store's
// moveItems of the same move.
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

void BM_OpenMenuTab(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto start = Clock::now();
        auto window = settings::views::makeSettingsWindow(*f.store);
        window->tabs()->setCurrentIndex(1);
        PaintWatch watch(*window->menuTab()->outline()->viewport());
        window->show();
        untilPainted(watch);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        window.reset();
        QCoreApplication::processEvents();
    }
}

void addRows(QStandardItem& parent, const std::vector<MenuItem>& items) {
    for (const auto& item : items) {
        auto* row = new QStandardItem(QString::fromStdString(item.displayTitle()));
        addRows(*row, item.children);
        parent.appendRow(row);
    }
}

void BM_OpenPeerTreeView(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto start = Clock::now();
        QStandardItemModel model;
        addRows(*model.invisibleRootItem(), f.store->items());
        QTreeView view;
        view.setHeaderHidden(true);
        view.setUniformRowHeights(true);
        view.setModel(&model);
        view.resize(640, 500);
        PaintWatch watch(*view.viewport());
        view.show();
        untilPainted(watch);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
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

void BM_DragMoveEditorShare(benchmark::State& state) {
    auto& f = fixture();
    auto window = settings::views::makeSettingsWindow(*f.store);
    window->tabs()->setCurrentIndex(1);
    window->show();
    QCoreApplication::processEvents();
    auto& outline = *window->menuTab()->outline();
    auto& model = outline.outlineModel();
    auto move = moveCase(*f.store);
    double editor = 0, commit = 0;
    bool forth = true;
    for (auto _ : state) {
        const auto* item = f.store->findItem(move.moved);
        auto mime =
            platform::linux_desktop::mimeDataFor({*model::menuItemTransferRepresentation(*item)});
        auto target = forth ? move.to : move.from;
        // The store's own part of the same move, on the same tree, measured apart and undone.
        auto before = f.store->items();
        auto commitStart = Clock::now();
        f.store->moveItems(std::vector{move.moved}, {target, 0});
        double commitTime = std::chrono::duration<double>(Clock::now() - commitStart).count();
        f.store->commitItems(before);
        QCoreApplication::processEvents();

        PaintWatch watch(*outline.viewport());
        auto start = Clock::now();
        model.dropMimeData(mime.get(), Qt::MoveAction, 0, 0, outline.indexFor(target));
        outline.viewport()->update();
        untilPainted(watch);
        double total = std::chrono::duration<double>(Clock::now() - start).count();
        editor += total - commitTime;
        commit += commitTime;
        state.SetIterationTime(total - commitTime);
        forth = !forth;
    }
    auto runs = static_cast<double>(state.iterations());
    state.counters["editor_ms"] = editor / runs * 1e3;
    state.counters["commit_ms"] = commit / runs * 1e3;
    state.counters["editor_per_commit"] = editor / commit;
}

} // namespace

BENCHMARK(BM_OpenMenuTab)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPeerTreeView)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DragMoveEditorShare)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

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
