// Encoding and decoding a stored menu of 10,000 items. With --write-menu=PATH the program writes
// the menu's binary property list to PATH instead, for comparison with other readers.
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "model/menu_item_coding.h"
#include "model/stored_menu.h"

using model::MenuItem;
using model::MenuItemKind;

namespace {

constexpr int menuSize = 10'000;

MenuItem leaf(int index, std::mt19937& random) {
    MenuItem item(index % 7 == 0 ? MenuItemKind::sleep : MenuItemKind::fsObject);
    item.title = "Item " + std::to_string(index);
    if (item.kind == MenuItemKind::fsObject) {
        std::vector<std::uint8_t> bookmark(64);
        for (auto& byte : bookmark)
            byte = static_cast<std::uint8_t>(random());
        auto name = "Document " + std::to_string(index) + ".txt";
        item.location = model::ItemLocation{
            std::move(bookmark),
            "/home/me/Projects/Folder " + std::to_string(index / 100) + "/" + name, name};
    }
    if (index % 3 == 0)
        item.keyEquivalent = model::KeyEquivalentSpec{
            model::KeyEquivalentSpec::Trigger::character(std::string(1, 'A' + index % 26)),
            index % 2 == 0, index % 5 == 0, false, false};
    if (index % 4 == 0)
        item.unrecognizedKeys = {{"Extra", std::to_string(index)}, {"Label", "kept"}};
    if (index % 11 == 0)
        item.scanDepth = 2;
    return item;
}

// Ten top-level submenus, each holding submenus three levels deep, filled with leaves.
std::vector<MenuItem> makeMenu() {
    std::mt19937 random(42);
    int count = 0;
    std::vector<MenuItem> menu;
    while (count < menuSize) {
        MenuItem top(MenuItemKind::submenu);
        ++count;
        for (int middle = 0; middle < 10 && count < menuSize; ++middle) {
            MenuItem sub(MenuItemKind::submenu);
            ++count;
            MenuItem inner(MenuItemKind::submenu);
            ++count;
            for (int i = 0; i < 97 && count < menuSize; ++i)
                inner.children.push_back(leaf(count++, random));
            sub.children.push_back(std::move(inner));
            top.children.push_back(std::move(sub));
        }
        menu.push_back(std::move(top));
    }
    return menu;
}

const std::vector<MenuItem>& menu() {
    static const auto items = makeMenu();
    return items;
}

const std::vector<std::uint8_t>& menuBytes() {
    static const auto bytes = *platform::writeBinaryPropertyList(*model::encodePlistItems(menu()));
    return bytes;
}

// What the store writes: the coded items as a stored array (written and read back once).
void BM_EncodeMenu(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(model::stored_menu::encodeMenu(menu()));
}

// The items to binary property-list bytes: the counterpart of plistlib's dump.
void BM_EncodeToBytes(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(
            platform::writeBinaryPropertyList(*model::encodePlistItems(menu())));
}

// Binary property-list bytes to the item tree: the counterpart of plistlib's load.
void BM_DecodeFromBytes(benchmark::State& state) {
    auto& bytes = menuBytes();
    for (auto _ : state) {
        auto value = platform::readPropertyList(bytes);
        benchmark::DoNotOptimize(model::decodePlistItems(std::move(*value)));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// What the store reads: the stored array to items (written and read back once, then decoded).
void BM_DecodeMenu(benchmark::State& state) {
    auto stored = *model::stored_menu::encodeMenu(menu());
    for (auto _ : state)
        benchmark::DoNotOptimize(model::stored_menu::decodeMenu(stored));
}

BENCHMARK(BM_EncodeMenu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeToBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeMenu)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--write-menu=", 13) == 0) {
            std::ofstream out(argv[i] + 13, std::ios::binary);
            auto& bytes = menuBytes();
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            return out ? 0 : 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
