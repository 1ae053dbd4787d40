// Folder listing and the file-shortcut prescan, beside the command-line tools that walk the same
// trees: `ls -l` for one folder, `find -ls` and plain `find` for the tree.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <map>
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
    for (auto _ : state) {
        auto result = menu::prescanFolders(roots, 3, false);
        benchmark::DoNotOptimize(result);
        if (result.size() != 111)
            state.SkipWithError("unexpected folder count");
    }
}

void findLs(benchmark::State& state) {
    for (auto _ : state)
        run({"find", trees().tree.string(), "-maxdepth", "3", "-ls"});
}

void findPlain(benchmark::State& state) {
    for (auto _ : state)
        run({"find", trees().tree.string(), "-maxdepth", "3"});
}

// Keeps each benchmark's time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

} // namespace

BENCHMARK(folderEntries)->Unit(benchmark::kMillisecond);
BENCHMARK(lsLong)->Name("ls -l")->Unit(benchmark::kMillisecond);
// Several runs each, so that the first, colder walk of the tree does not decide the ratio.
BENCHMARK(prescanFolders)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(findLs)->Name("find -maxdepth 3 -ls")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(findPlain)->Name("find -maxdepth 3")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    trees();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* ours, const char* peer) {
        if (reporter.seconds.contains(ours) && reporter.seconds.contains(peer))
            std::printf("%-16s / %-22s = %.2f (below 1 is faster)\n", ours, peer,
                        reporter.seconds[ours] / reporter.seconds[peer]);
    };
    ratio("folderEntries", "ls -l");
    ratio("prescanFolders", "find -maxdepth 3 -ls");
    ratio("prescanFolders", "find -maxdepth 3");
    benchmark::Shutdown();
}
