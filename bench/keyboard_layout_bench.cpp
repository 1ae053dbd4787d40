// The key-code table of a layout is built with at most 128 key translations, once per layout;
// a lookup after that is one table access.
#include <benchmark/benchmark.h>

#include "model/keyboard_layout.h"
#include "platform/sim/sim_keyboard_input.h"
#include "platform/sim/sim_system.h"

namespace {

void installSimulatedSystem() {
    platform::System::install(std::make_unique<platform::sim::SimSystem>());
}

void BuildKeyCodeTable(benchmark::State& state) {
    installSimulatedSystem();
    for (auto _ : state)
        benchmark::DoNotOptimize(model::currentKeyCodeTable());
    platform::System::install(nullptr);
}
BENCHMARK(BuildKeyCodeTable);

void LookUpCachedKeyCode(benchmark::State& state) {
    installSimulatedSystem();
    model::keyCodeForCharacter("a");
    for (auto _ : state)
        benchmark::DoNotOptimize(model::keyCodeForCharacter("K"));
    platform::System::install(nullptr);
}
BENCHMARK(LookUpCachedKeyCode);

} // namespace

BENCHMARK_MAIN();
