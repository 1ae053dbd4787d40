// Folder listing and the file-shortcut prescan, beside the command-line tools that walk the same
// trees: `ls -l` for one folder, `find -ls` and plain `find` for the tree.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

#include "listing_folder.h"
#include "menu/file_hotkeys.h"
#include "menu/folder_listing.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using listing_bench::mixedName;
using listing_bench::run;
using listing_bench::touch;

struct Trees {
    TempDir root;
    fs::path folder; // 10,000 files and 500 folders
    fs::path tree;   // 100,000 files in 111 folders, three levels
    Trees() {
        folder = root.mkdir("folder");
        listing_bench::makeListingFolder(folder);

        tree = root.mkdir("tree");
        std::vector<fs::path> folders{tree};
        for (int a = 0; a < 10; ++a) {
            auto level1 = tree / ("Level " + std::to_string(a));
            fs::create_directory(level1);
            folders.push_back(level1);
            for (int b = 0; b < 10; ++b) {
                auto level2 = level1 / ("Sub " + std::to_string(b));
                fs::create_directory(level2);
                folders.push_back(level2);
            }
        }
        for (int i = 0; i < 100000; ++i)
            touch(folders[static_cast<std::size_t>(i) % folders.size()] / mixedName(i), i);
    }
};

Trees& trees() {
    static Trees instance;
    return instance;
}

void folderEntries(benchmark::State& state) {
    listing_bench::listFolderEntries(state, trees().folder);
}

void lsLong(benchmark::State& state) {
    listing_bench::listWithLs(state, trees().folder);
}

void prescanFolders(benchmark::State& state) {
    std::vector<platform::Url> roots{platform::Url::fileURLWithPath(trees().tree.string(), true)};
    // The tree is a folder of the user's, not the items folder.
    auto items = platform::Url::fileURLWithPath((trees().root.path() / "Items").string(), true);
    for (auto _ : state) {
        auto result = menu::prescanFolders(roots, 3, false, items);
        benchmark::DoNotOptimize(result);
        std::size_t shortcuts = 0;
        for (const auto& [folder, files] : result)
            shortcuts += files.size();
        // Every folder, and the shortcut of every tenth file.
        if (result.size() != 111 || shortcuts != 10000)
            state.SkipWithError("unexpected folder or shortcut count");
    }
}

void findLs(benchmark::State& state) {
    // For find the starting folder has depth 0, a Sub folder 2 and the files in it 3, so this
    // limit still takes in the whole tree.
    for (auto _ : state)
        run({"find", trees().tree.string(), "-maxdepth", "3", "-ls"});
}

void findPlain(benchmark::State& state) {
    for (auto _ : state)
        run({"find", trees().tree.string(), "-maxdepth", "3"});
}

} // namespace

BENCHMARK(folderEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(lsLong)->Name("ls -l")->Unit(benchmark::kMillisecond);
BENCHMARK(prescanFolders)->Unit(benchmark::kMillisecond);
BENCHMARK(findLs)->Name("find -maxdepth 3 -ls")->Unit(benchmark::kMillisecond);
BENCHMARK(findPlain)->Name("find -maxdepth 3")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    trees();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
