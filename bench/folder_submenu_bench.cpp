// A folder submenu of the user's menu filling itself as it opens, over the listing benchmark's
// folder of 10,000 files and 500 folders, shortcut markers included, on the Linux system with
// the default row limit and icons off. Measured at steady state (the folder's shortcuts already
// registered), from "needs update" to the filled rows, beside folderEntries alone and `ls -l` of
// the same folder.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

#include "bench_linux_system.h"
#include "listing_folder.h"
#include "menu/dynamic_menu_source.h"
#include "menu/dynamic_submenu_delegate.h"
#include "menu/folder_listing.h"
#include "model/preferences.h"
#include "platform/ui/menu.h"
#include "support/temp_dir.h"

namespace {

std::filesystem::path* folder = nullptr;

platform::Url folderURL() {
    return platform::Url::fileURLWithPath(folder->string(), true);
}

void folderSubmenu(benchmark::State& state) {
    auto delegate =
        menu::DynamicSubmenuDelegate::make(menu::DynamicMenuSource::folder(folderURL(), 2, true));
    auto submenu = platform::Menu::make("Folder");
    submenu->setDelegate(delegate);
    // The first opening registers the folder's shortcuts; later ones find them unchanged.
    delegate->menuNeedsUpdate(*submenu);
    for (auto _ : state) {
        delegate->menuNeedsUpdate(*submenu);
        benchmark::DoNotOptimize(submenu->numberOfItems());
    }
    // 250 rows, a separator and the overflow row.
    if (submenu->numberOfItems() != 252)
        state.SkipWithError("unexpected row count");
    state.counters["rows"] = static_cast<double>(submenu->numberOfItems());
}

void folderEntries(benchmark::State& state) {
    listing_bench::listFolderEntries(state, *folder);
}

void lsLong(benchmark::State& state) {
    listing_bench::listWithLs(state, *folder);
}

} // namespace

BENCHMARK(folderSubmenu)->Unit(benchmark::kMillisecond);
BENCHMARK(folderEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(lsLong)->Name("ls -l")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // Offscreen: the folder's shortcuts are registered, and they must not take any desktop's keys.
    unsetenv("DISPLAY");
    BenchLinuxSystem system(argc, argv);
    {
        TempDir files;
        auto made = files.mkdir("folder");
        listing_bench::makeListingFolder(made);
        folder = &made;
        model::Preferences::shared().setShowIcons(false);
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        folder = nullptr;
    }
    return 0;
}
