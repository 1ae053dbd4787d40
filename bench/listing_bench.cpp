// Folder listing and the file-shortcut prescan, beside the command-line tools that walk the same
// trees: `ls -l` for one folder, `find -ls` and plain `find` for the tree.
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "menu/file_hotkeys.h"
#include "menu/folder_listing.h"
#include "platform/files/alias_file.h"
#include "support/temp_dir.h"

// Times the program's folder listing and its shortcut prescan against ls and find on the same
// generated files. The program's side runs in this process, while each peer is started as a child
// and waited for, so a peer's time includes its launch. The reporter keeps the time of every run
// that ended without an error, and main divides those times once the benchmarks are over.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// Mixed names: ordering prefixes, shortcut markers, separators, digit runs, mixed case.
std::string mixedName(int i) {
    static const char* words[] = {"Report", "notes", "INVOICE", "Photo", "draft", "Letter"};
    std::string word = words[i % 6];
    // The last digit of i picks the shape: 0 gives "00)Report 0", 1 gives "notes
    // 1-*[cmd+opt+B]*.txt", 2 gives "INVOICE-2-***", 3 gives "Photo 3.PDF" and 4 gives "draft
    // 4.txt". The whole number is part of each name, so two indexes never share a file.
    switch (i % 10) {
    case 0:
        return (i % 100 < 10 ? "0" : "") + std::to_string(i % 100) + ")" + word + " " +
               std::to_string(i);
    case 1:
        return word + " " + std::to_string(i) + "-*[cmd+opt+" + std::string(1, 'A' + i % 26) +
               "]*.txt";
    case 2:
        return word + "-" + std::to_string(i) + "-***";
    default:
        return word + " " + std::to_string(i) + (i % 3 ? ".txt" : ".PDF");
    }
}

void touch(const fs::path& path, int i) {
    std::ofstream out(path);
    // Most files are empty; some hold a little text and so are checked for the alias header.
    if (i % 20 == 0)
        out << std::string(100, 'x');
}

struct Trees {
    TempDir root;
    fs::path folder; // 10,000 files and 500 folders
    fs::path tree;   // 100,000 files in 111 folders, three levels
    Trees() {
        folder = root.mkdir("folder");
        for (int i = 0; i < 10000; ++i)
            touch(folder / mixedName(i), i);
        for (int i = 0; i < 500; ++i)
            fs::create_directory(folder / ("Folder " + std::to_string(i)));
        // The targets, Folder 0 to Folder 19, exist by now. These 20 alias files bring the folder
        // to the 10,520 entries that the listing benchmark expects.
        for (int i = 0; i < 20; ++i)
            platform::writeAliasFile(
                (folder / ("Alias " + std::to_string(i))).string(),
                {(folder / ("Folder " + std::to_string(i))).string(), std::nullopt});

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
        // The files go round the folders in turn: 100,000 over 111 folders gives the first 100 of
        // them 901 files and the other 11 900.
        for (int i = 0; i < 100000; ++i)
            touch(folders[static_cast<std::size_t>(i) % folders.size()] / mixedName(i), i);
    }
};

Trees& trees() {
    static Trees instance;
    return instance;
}

void run(std::vector<std::string> arguments) {
    // The pointers lead into the strings of arguments, this call's own copy, so that vector must
    // stay unchanged until the spawn has returned.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With standard output discarded, no terminal slows the tool down. Standard error is still
    // inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself and 0 on success; the file actions have to be
    // destroyed on both paths.
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        throw std::runtime_error("cannot run " + arguments[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waiting here makes the timed iteration last until the tool has ended.
    waitpid(pid, &status, 0);
}

void folderEntries(benchmark::State& state) {
    auto url = platform::Url::fileURLWithPath(trees().folder.string(), true);
    for (auto _ : state) {
        auto entries = menu::folderEntries(url, false, true);
        benchmark::DoNotOptimize(entries);
        // 10,000 files, 500 folders and 20 aliases. Another count marks the run as an error, which
        // also keeps it out of the ratios.
        if (entries.size() != 10520)
            state.SkipWithError("unexpected entry count");
    }
}

void lsLong(benchmark::State& state) {
    for (auto _ : state)
        run({"ls", "-l", trees().folder.string()});
}

void prescanFolders(benchmark::State& state) {
    std::vector<platform::Url> roots{platform::Url::fileURLWithPath(trees().tree.string(), true)};
    for (auto _ : state) {
        auto result = menu::prescanFolders(roots, 3, false);
        benchmark::DoNotOptimize(result);
        // The root counts as well: 1 + 10 + 100 folders.
        if (result.size() != 111)
            state.SkipWithError("unexpected folder count");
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

// Keeps each benchmark's time so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // Aggregates such as a mean are left out. With repetitions, the last one replaces those
        // before it.
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // Time per iteration under the benchmark's name, in the unit set at its registration:
    // milliseconds for all of them, so a quotient needs no conversion.
    std::map<std::string, double> seconds;
};

} // namespace

BENCHMARK(folderEntries)->Unit(benchmark::kMillisecond);
// The name given here is the key under which the reporter stores the time, so it must match the
// text passed to ratio in main.
BENCHMARK(lsLong)->Name("ls -l")->Unit(benchmark::kMillisecond);
// Several runs each, so that the first, colder walk of the tree does not decide the ratio.
BENCHMARK(prescanFolders)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(findLs)->Name("find -maxdepth 3 -ls")->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(findPlain)->Name("find -maxdepth 3")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Made before the benchmarks start, so that no timed iteration pays for creating the files.
    trees();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Prints nothing when either time is absent, as when a filter left that benchmark out. 30 ms
    // against 60 ms prints 0.50.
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
