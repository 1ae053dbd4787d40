// The settings window on menus of 5,000 and 50,000 items (offscreen Qt, the Linux system):
// opening it on the Menu tab to the outline's first paint, beside a QTreeView over a
// QStandardItemModel of the same tree built up front, and beside both our outline alone at the
// peer's size (the same rows, column and first paint, without the tabs, toolbar and palette);
// scrolling the outline of 50,000 items from top to bottom a page a frame and then in jumps of
// the scroll bar's thumb, with its submenus closed as the window opens and with every one open,
// beside the peer doing the same; clicks in that outline (selecting a row, opening and closing
// a submenu) beside the peer's; and a drag-move in the outline, the editor's own share (reading
// the drop, dropItems, the outline's reset, the relayout to the next paint) beside the store's
// moveItems of the same move.
#include <QApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>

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

constexpr int smallMenu = 5'000;
constexpr int largeMenu = 50'000;

struct Fixture {
    explicit Fixture(int size) {
        store = std::make_unique<model::MenuStore>(
            platform::System::current().get<platform::UserDefaults>(),
            model::HotkeyCenter::shared());
        store->commitItems(makeTree(size, dir.mkdir("files")));
    }
    TempDir dir;
    std::unique_ptr<model::MenuStore> store;
};

// One store of each size. The hot-key centre's conflicts are those of the store committed last,
// so the benchmarks of one size run one after another.
Fixture& fixture(int size) {
    static std::map<int, std::unique_ptr<Fixture>> shared;
    auto& found = shared[size];
    if (!found)
        found = std::make_unique<Fixture>(size);
    return *found;
}

int menuSize(const benchmark::State& state) {
    return static_cast<int>(state.range(0));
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

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One frame of a scroll: the wall time from the scroll bar's move to the viewport's paint, and
// the main thread's own processor time in it (the wall time less what the machine's load took).
struct Frame {
    double wall = 0;
    double cpu = 0;
};

// Runs the step and waits for the paint that follows it.
Frame timedFrame(PaintWatch& watch, const std::function<void()>& step) {
    watch.painted = false;
    auto start = Clock::now();
    double cpuStart = threadSeconds();
    step();
    untilPainted(watch);
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            threadSeconds() - cpuStart};
}

// Scrolls the view from the top to the bottom a page a frame, then in thumb jumps spread over
// the whole range, then back to the top, timing every frame.
std::vector<Frame> scrollFrames(QAbstractItemView& view) {
    auto* bar = view.verticalScrollBar();
    bar->setValue(0);
    QCoreApplication::processEvents();
    std::vector<int> values;
    for (int value = bar->pageStep(); value < bar->maximum(); value += bar->pageStep())
        values.push_back(value);
    values.push_back(bar->maximum());
    constexpr int jumps = 40;
    for (int i = 0; i < jumps; ++i)
        values.push_back(static_cast<int>(static_cast<long long>(bar->maximum()) *
                                          ((i * 17) % jumps) / (jumps - 1)));
    values.push_back(0);
    std::vector<Frame> frames;
    PaintWatch watch(*view.viewport());
    for (int value : values)
        if (value != bar->value())
            frames.push_back(timedFrame(watch, [&] { bar->setValue(value); }));
    return frames;
}

// Runs the scroll once per iteration and reports its frames: the slowest, the median and the
// count, in wall time and in the thread's processor time.
void reportFrames(benchmark::State& state, const std::function<std::vector<Frame>()>& scroll) {
    std::vector<Frame> all;
    for (auto _ : state) {
        auto frames = scroll();
        double total = 0;
        for (const auto& frame : frames)
            total += frame.wall;
        state.SetIterationTime(total);
        all.insert(all.end(), frames.begin(), frames.end());
    }
    auto milliseconds = [&](auto member) {
        std::vector<double> values;
        for (const auto& frame : all)
            values.push_back(frame.*member * 1e3);
        std::sort(values.begin(), values.end());
        return std::make_pair(values.empty() ? 0 : values.back(),
                              values.empty() ? 0 : values[values.size() / 2]);
    };
    auto [worstWall, medianWall] = milliseconds(&Frame::wall);
    auto [worstCPU, medianCPU] = milliseconds(&Frame::cpu);
    state.counters["worst_ms"] = worstWall;
    state.counters["median_ms"] = medianWall;
    state.counters["worst_cpu_ms"] = worstCPU;
    state.counters["median_cpu_ms"] = medianCPU;
    state.counters["frames"] = static_cast<double>(all.size());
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

// Times one opening an iteration, after one untimed so that no side pays for the first font
// and style lookups; besides the mean, the median of the openings, which the machine's load
// moves less.
void timeOpenings(benchmark::State& state, const std::function<double()>& open) {
    open();
    std::vector<double> times;
    for (auto _ : state) {
        times.push_back(open());
        state.SetIterationTime(times.back());
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times.empty() ? 0 : times[times.size() / 2] * 1e3;
}

void BM_OpenMenuTab(benchmark::State& state) {
    auto& f = fixture(menuSize(state));
    timeOpenings(state, [&] { return openMenuTab(*f.store); });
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
    auto& f = fixture(menuSize(state));
    timeOpenings(state, [&] { return openOutline(*f.store); });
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
    auto& f = fixture(menuSize(state));
    timeOpenings(state, [&] { return openPeer(f.store->items()); });
}

// The ids of every submenu, at any depth.
void addSubmenuIDs(const std::vector<MenuItem>& items, model::ItemIDSet& ids) {
    for (const auto& item : items)
        if (item.kind == MenuItemKind::submenu || !item.children.empty()) {
            ids.insert(item.id);
            addSubmenuIDs(item.children, ids);
        }
}

// The window shown on the Menu tab, its submenus closed or all open.
std::unique_ptr<settings::views::SettingsWindow> shownWindow(model::MenuStore& store, bool open) {
    auto window = settings::views::makeSettingsWindow(store);
    if (open) {
        model::ItemIDSet all;
        addSubmenuIDs(store.items(), all);
        window->menuTab()->tab().state().setExpanded(std::move(all));
    }
    window->tabs()->setCurrentIndex(1);
    PaintWatch watch(*window->menuTab()->outline()->viewport());
    window->show();
    untilPainted(watch);
    return window;
}

// The window open on the Menu tab, its submenus closed (range 1: 0) or all open (1), scrolled.
void BM_ScrollMenuTab(benchmark::State& state) {
    auto& f = fixture(menuSize(state));
    auto window = shownWindow(*f.store, state.range(1) != 0);
    auto& outline = *window->menuTab()->outline();
    scrollFrames(outline);
    reportFrames(state, [&] { return scrollFrames(outline); });
}

// Frames of the outline answering a click: selecting a row with the mouse, and opening and
// closing a submenu, each timed from the event to the paint once the views have followed.
std::vector<Frame> clickFrames(QTreeView& outline) {
    std::vector<Frame> frames;
    auto& model = *outline.model();
    int rows = model.rowCount();
    PaintWatch watch(*outline.viewport());
    auto timed = [&](const std::function<void()>& step) {
        frames.push_back(timedFrame(watch, step));
    };
    constexpr int samples = 20;
    for (int i = 0; i < samples; ++i) {
        auto group = model.index(rows * i / samples, 0);
        outline.scrollTo(group, QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        bool open = outline.isExpanded(group);
        timed([&] { outline.setExpanded(group, !open); });
        timed([&] { outline.setExpanded(group, open); });
        auto row = model.index(0, 0, group);
        if (!row.isValid() || !outline.isExpanded(group))
            row = group;
        QPoint at = outline.visualRect(row).center();
        timed([&] {
            for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, at, outline.viewport()->mapToGlobal(at), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                  Qt::NoModifier);
                QCoreApplication::sendEvent(outline.viewport(), &event);
            }
        });
    }
    return frames;
}

void BM_ClickMenuTab(benchmark::State& state) {
    auto& f = fixture(menuSize(state));
    auto window = shownWindow(*f.store, state.range(1) != 0);
    reportFrames(state, [&] { return clickFrames(*window->menuTab()->outline()); });
}

// The peer at the outline's size in the window, so that a frame shows as many rows on both
// sides; all its submenus open for range 1.
struct PeerView {
    PeerView(model::MenuStore& store, bool open) {
        addRows(*model.invisibleRootItem(), store.items());
        view.setHeaderHidden(true);
        view.setUniformRowHeights(true);
        view.setModel(&model);
        if (open)
            view.expandAll();
        QSize outlineSize;
        {
            auto window = settings::views::makeSettingsWindow(store);
            window->tabs()->setCurrentIndex(1);
            window->show();
            QCoreApplication::processEvents();
            outlineSize = window->menuTab()->outline()->size();
        }
        QCoreApplication::processEvents();
        PaintWatch watch(*view.viewport());
        view.resize(outlineSize);
        view.show();
        untilPainted(watch);
    }
    QStandardItemModel model;
    QTreeView view;
};

void BM_ScrollPeerTreeView(benchmark::State& state) {
    auto& f = fixture(menuSize(state));
    PeerView peer(*f.store, state.range(1) != 0);
    scrollFrames(peer.view);
    reportFrames(state, [&] { return scrollFrames(peer.view); });
}

void BM_ClickPeerTreeView(benchmark::State& state) {
    auto& f = fixture(menuSize(state));
    PeerView peer(*f.store, state.range(1) != 0);
    reportFrames(state, [&] { return clickFrames(peer.view); });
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
    auto& f = fixture(smallMenu);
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

// Each size's runs one after another, so that its store is the one committed last.
BENCHMARK(BM_OpenMenuTab)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond)
    ->Arg(smallMenu);
BENCHMARK(BM_OpenOutlineAlone)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond)
    ->Arg(smallMenu);
BENCHMARK(BM_OpenPeerTreeView)
    ->UseManualTime()
    ->Iterations(50)
    ->Unit(benchmark::kMillisecond)
    ->Arg(smallMenu);
BENCHMARK(BM_DragMoveEditorShare)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenMenuTab)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Arg(largeMenu);
BENCHMARK(BM_OpenOutlineAlone)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Arg(largeMenu);
BENCHMARK(BM_OpenPeerTreeView)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond)
    ->Arg(largeMenu);
BENCHMARK(BM_ScrollMenuTab)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Args({largeMenu, 0})
    ->Args({largeMenu, 1});
BENCHMARK(BM_ClickMenuTab)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->Args({largeMenu, 0})
    ->Args({largeMenu, 1});
BENCHMARK(BM_ScrollPeerTreeView)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->Args({largeMenu, 0})
    ->Args({largeMenu, 1});
BENCHMARK(BM_ClickPeerTreeView)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->Args({largeMenu, 0})
    ->Args({largeMenu, 1});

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
