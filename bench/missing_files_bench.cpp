// A commit of a 1,000-item menu whose files lie in a home-like tree, with none of them missing
// and with 50 missing: every commit looks again for each missing file, in its folder and the
// folders directly in it, on the main thread.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "model/hotkey_center.h"
#include "model/menu_store.h"
#include "platform/defaults/file_defaults_domain.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/sim_system.h"
#include "platform/text/url.h"
#include "support/temp_dir.h"

using model::MenuItem;
using model::MenuItemKind;
namespace fs = std::filesystem;

namespace {

constexpr int menuSize = 1'000;
constexpr int missingFiles = 50;

void touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

// Makes count files named after the stem in a folder, and the folder itself.
std::vector<fs::path> fill(const fs::path& folder, const std::string& stem, int count) {
    fs::create_directories(folder);
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i) {
        files.push_back(folder / (stem + " " + std::to_string(i) + ".txt"));
        touch(files.back());
    }
    return files;
}

// About 16,000 files: the usual folders of a home with documents, downloads, music and
// projects, and the hidden folders of settings and caches, most of them directly in the home.
struct HomeTree {
    HomeTree() {
        const fs::path& home = dir.path();
        for (int i = 0; i < 40; ++i)
            touch(home / ("." + std::to_string(i) + "rc"));
        fill(home / "Desktop", "Screenshot", 30);
        fill(home / "Downloads", "Download", 800);
        fill(home / "Documents", "Document", 400);
        for (int i = 0; i < 20; ++i)
            fill(home / "Documents" / ("Folder " + std::to_string(i)), "Note", 30);
        for (int i = 0; i < 10; ++i)
            fill(home / "Pictures" / ("Album " + std::to_string(i)), "Photo", 60);
        for (int artist = 0; artist < 10; ++artist)
            for (int album = 0; album < 5; ++album)
                fill(home / "Music" / ("Artist " + std::to_string(artist)) /
                         ("Album " + std::to_string(album)),
                     "Track", 12);
        fill(home / "Videos", "Video", 20);
        fill(home / "Templates", "Template", 5);
        fill(home / "Public", "Shared", 3);
        for (int i = 0; i < 10; ++i) {
            auto project = home / "Projects" / ("Project " + std::to_string(i));
            fill(project / "src", "source", 80);
            fill(project / ".git" / "objects", "object", 200);
        }
        for (int i = 0; i < 60; ++i)
            fill(home / ".config" / ("app" + std::to_string(i)), "setting", 10);
        for (int i = 0; i < 30; ++i)
            fill(home / ".cache" / ("cache" + std::to_string(i)), "entry", 100);
        fill(home / ".local" / "share" / "Trash" / "files", "Trashed", 200);
        for (int i = 0; i < 15; ++i)
            fs::create_directories(home / ("Folder " + std::to_string(i)));
    }

    // Where the menu's files lie: the home itself, and folders of every depth.
    std::vector<fs::path> menuFolders() const {
        const fs::path& home = dir.path();
        return {home,
                home / "Desktop",
                home / "Downloads",
                home / "Documents",
                home / "Documents" / "Folder 3",
                home / "Pictures" / "Album 2",
                home / "Music" / "Artist 4" / "Album 1",
                home / "Projects" / "Project 7" / "src"};
    }

    TempDir dir;
};

HomeTree& homeTree() {
    static HomeTree tree;
    return tree;
}

MenuItem fileItem(const fs::path& path) {
    MenuItem item(MenuItemKind::fsObject);
    item.location = model::ItemLocation::forFileURL(platform::Url::fileURLWithPath(path.string()));
    return item;
}

// Submenus of 25 items, each of them a file item but the submenus and every sixth item. The last
// 50 file items point at files made for this menu alone, which are deleted when missing is set.
std::vector<MenuItem> makeMenu(const HomeTree& tree, bool missing) {
    auto folders = tree.menuFolders();
    std::vector<MenuItem> menu;
    int count = 0;
    int ownFiles = 0;
    int fileItems = 0;
    const std::string own = missing ? "Gone" : "Kept";
    while (count < menuSize) {
        MenuItem group(MenuItemKind::submenu);
        group.title = "Group " + std::to_string(count++);
        for (int i = 0; i < 24 && count < menuSize; ++i, ++count) {
            if (count % 6 == 0) {
                group.children.emplace_back(MenuItemKind::sleep);
                continue;
            }
            auto& folder = folders[static_cast<std::size_t>(fileItems++) % folders.size()];
            if (ownFiles < missingFiles && fileItems % 16 == 0) {
                auto path = folder / (own + " " + std::to_string(ownFiles++) + ".txt");
                touch(path);
                group.children.push_back(fileItem(path));
                if (missing)
                    fs::remove(path);
            } else {
                auto path = folder / ("Menu file " + std::to_string(fileItems) + ".txt");
                if (!fs::exists(path))
                    touch(path);
                group.children.push_back(fileItem(path));
            }
        }
        menu.push_back(std::move(group));
    }
    if (ownFiles != missingFiles)
        throw std::logic_error("the menu holds too few files of its own");
    return menu;
}

// A store on the simulated system over a defaults file, with the menu committed once.
struct Fixture {
    explicit Fixture(bool missing) : menu(makeMenu(homeTree(), missing)) {
        platform::System::install(std::make_unique<platform::sim::SimSystem>());
        auto domain =
            std::make_unique<platform::FileDefaultsDomain>(settings.path() / "defaults.plist");
        defaults = std::make_unique<platform::UserDefaults>(std::move(domain));
        hotkeys = std::make_unique<model::HotkeyCenter>();
        store = std::make_unique<model::MenuStore>(*defaults, *hotkeys);
        store->commitItems(menu);
        std::size_t unresolved = store->unresolvedItemIDs().size();
        if (unresolved != (missing ? missingFiles : 0))
            throw std::logic_error(std::to_string(unresolved) + " items did not resolve");
    }
    std::vector<MenuItem> menu;
    TempDir settings;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<model::HotkeyCenter> hotkeys;
    std::unique_ptr<model::MenuStore> store;
};

void BM_CommitWithMissingFiles(benchmark::State& state) {
    // One fixture at a time: the system it installs is the current one.
    static std::map<bool, std::unique_ptr<Fixture>> fixtures;
    const bool missing = state.range(0) > 0;
    auto found = fixtures.find(missing);
    if (found == fixtures.end()) {
        fixtures.clear();
        found = fixtures.emplace(missing, std::make_unique<Fixture>(missing)).first;
    }
    auto& fixture = *found->second;
    for (auto _ : state)
        fixture.store->commitItems(fixture.menu);
    state.counters["unresolved"] = static_cast<double>(fixture.store->unresolvedItemIDs().size());
}

BENCHMARK(BM_CommitWithMissingFiles)
    ->ArgName("missing")
    ->Arg(0)
    ->Arg(missingFiles)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
