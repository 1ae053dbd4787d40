// Committing a menu tree of 1,000, 5,000, 20,000 and 100,000 items through the menu store, and
// each step of a commit on its own: the resolution pass, the encoding, the write of the defaults
// file and the hot-key registration. Locations point at real files in a temporary folder.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "menu_tree.h"
#include "model/hotkey_center.h"
#include "model/menu_store.h"
#include "model/stored_menu.h"
#include "platform/defaults/file_defaults_domain.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/sim_system.h"
#include "support/temp_dir.h"

using model::MenuItem;
using model::MenuItemKind;

namespace {

// A store on the simulated system over a defaults file, holding a committed tree of a size.
struct Fixture {
    explicit Fixture(int size) {
        platform::System::install(std::make_unique<platform::sim::SimSystem>());
        auto domain = std::make_unique<platform::FileDefaultsDomain>(dir.path() / "defaults.plist");
        defaults = std::make_unique<platform::UserDefaults>(std::move(domain));
        hotkeys = std::make_unique<model::HotkeyCenter>();
        store = std::make_unique<model::MenuStore>(*defaults, *hotkeys);
        store->commitItems(makeTree(size, dir.mkdir("files")));
    }
    TempDir dir;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<model::HotkeyCenter> hotkeys;
    std::unique_ptr<model::MenuStore> store;
};

Fixture& fixture(int size) {
    // One fixture at a time: the one of another size goes before the next is made.
    static std::map<int, std::unique_ptr<Fixture>> fixtures;
    auto found = fixtures.find(size);
    if (found == fixtures.end()) {
        fixtures.clear();
        found = fixtures.emplace(size, std::make_unique<Fixture>(size)).first;
    }
    return *found->second;
}

void perItem(benchmark::State& state) {
    state.counters["per_item"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void resolveAll(const std::vector<MenuItem>& items, int& resolved) {
    for (const auto& item : items) {
        if (item.location && item.location->resolve())
            ++resolved;
        resolveAll(item.children, resolved);
    }
}

void BM_CommitItems(benchmark::State& state) {
    auto& f = fixture(static_cast<int>(state.range(0)));
    auto tree = f.store->items();
    for (auto _ : state)
        f.store->commitItems(tree);
    perItem(state);
}

void BM_ResolutionPass(benchmark::State& state) {
    auto& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int resolved = 0;
        resolveAll(f.store->items(), resolved);
        benchmark::DoNotOptimize(resolved);
    }
    perItem(state);
}

void BM_EncodeMenu(benchmark::State& state) {
    auto& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(model::stored_menu::encodeMenu(f.store->items()));
    perItem(state);
}

void BM_WriteDefaults(benchmark::State& state) {
    auto& f = fixture(static_cast<int>(state.range(0)));
    auto array = *model::stored_menu::encodeMenu(f.store->items());
    for (auto _ : state)
        benchmark::DoNotOptimize(f.defaults->setObject(array, model::MenuStore::menuKey));
    perItem(state);
}

void BM_HotkeyReload(benchmark::State& state) {
    auto& f = fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        f.hotkeys->menuItems = f.store->items();
        f.hotkeys->reload();
    }
    perItem(state);
}

#define SIZES Arg(1'000)->Arg(5'000)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CommitItems)->SIZES;
BENCHMARK(BM_ResolutionPass)->SIZES;
BENCHMARK(BM_EncodeMenu)->SIZES;
BENCHMARK(BM_WriteDefaults)->SIZES;
BENCHMARK(BM_HotkeyReload)->SIZES;

} // namespace

BENCHMARK_MAIN();
