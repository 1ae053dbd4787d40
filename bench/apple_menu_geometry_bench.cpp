// One heartbeat tick of the overlay asks where the Apple-menu titles lie. Its cost stays the same
// whether the menu bar is on 1, 1,024 or 1,000,000 Spaces (the window server's count of desktops
// comes from other clients); only a rescan of the window list reads them all.
#include <benchmark/benchmark.h>
#include <set>

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_system.h"
#include "shell/apple_menu_geometry.h"

namespace {

void HeartbeatTitleRects(benchmark::State& state) {
    auto system = std::make_unique<platform::sim::SimSystem>();
    auto& server = system->get<platform::sim::SimWindowServer>();
    std::set<platform::SpaceID> spaces;
    for (platform::SpaceID space = 1; space <= static_cast<platform::SpaceID>(state.range(0));
         ++space)
        spaces.insert(spaces.end(), space);
    server.addMenuBar(1, {0, 0, 1512, 24}, std::move(spaces));
    server.setActiveSpaces({1});
    auto previous = platform::System::install(std::move(system));
    shell::AppleMenuGeometry::appleMenuTitleRects(); // the first call scans the window list
    for (auto _ : state)
        benchmark::DoNotOptimize(shell::AppleMenuGeometry::appleMenuTitleRects());
    platform::System::install(std::move(previous));
}
BENCHMARK(HeartbeatTitleRects)->Arg(1)->Arg(1024)->Arg(1000000);

} // namespace

BENCHMARK_MAIN();
