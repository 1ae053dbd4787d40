#pragma once

// The folders that the listing benchmarks walk: names mixed as users have them, shortcut markers
// included.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "menu/folder_listing.h"
#include "platform/files/alias_file.h"

namespace listing_bench {

// Mixed names: ordering prefixes, shortcut markers, separators, digit runs, mixed case.
inline std::string mixedName(int i) {
    static const char* words[] = {"Report", "notes", "INVOICE", "Photo", "draft", "Letter"};
    std::string word = words[i % 6];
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

inline void touch(const std::filesystem::path& path, int i) {
    std::ofstream out(path);
    // Most files are empty; some hold a little text and so are checked for the alias header.
    if (i % 20 == 0)
        out << std::string(100, 'x');
}

// Fills the folder with 10,000 files, 500 folders and 20 aliases of folders: 10,520 entries.
inline void makeListingFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    for (int i = 0; i < 10000; ++i)
        touch(folder / mixedName(i), i);
    for (int i = 0; i < 500; ++i)
        fs::create_directory(folder / ("Folder " + std::to_string(i)));
    for (int i = 0; i < 20; ++i)
        platform::writeAliasFile(
            (folder / ("Alias " + std::to_string(i))).string(),
            {(folder / ("Folder " + std::to_string(i))).string(), std::nullopt});
}

inline constexpr std::size_t listingFolderEntries = 10520;

// Runs a command-line tool to its end, its output dropped.
inline void run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        throw std::runtime_error("cannot run " + arguments[0]);
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
}

// folderEntries of the listing folder, as a folder submenu lists it.
inline void listFolderEntries(benchmark::State& state, const std::filesystem::path& folder) {
    auto url = platform::Url::fileURLWithPath(folder.string(), true);
    for (auto _ : state) {
        auto entries = menu::folderEntries(url, false, true);
        benchmark::DoNotOptimize(entries);
        if (entries.size() != listingFolderEntries)
            state.SkipWithError("unexpected entry count");
    }
}

inline void listWithLs(benchmark::State& state, const std::filesystem::path& folder) {
    for (auto _ : state)
        run({"ls", "-l", folder.string()});
}

} // namespace listing_bench
