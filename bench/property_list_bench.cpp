// Property-list reading and writing on a stored menu's shape: 10,000 items with submenus,
// locations with bookmark data, shortcuts and unrecognized keys.
// "bench_property_list --write-sample FILE" writes the binary sample for peers to read.
#include <benchmark/benchmark.h>
#include <cstring>
#include <fstream>

#include "platform/plist/binary_property_list_encoder.h"
#include "platform/plist/property_list.h"

using platform::PlistValue;

namespace {

// Builds one stored item from its number alone, so each run produces the same tree. Kind, hidden
// flag and the rest follow from n by remainders: item 35 is an FSObject and hidden, since 35
// divides by both 5 and 7. A leaf still carries a "children" key, with an empty array.
PlistValue item(int n, PlistValue::Array children) {
    char id[40];
    // Eight and twelve hex digits with the fixed middle make 36 characters, which fit the buffer
    // with their terminator. Item 10 ends in 000000000046, as 10 * 7 is 70.
    std::snprintf(id, sizeof id, "%08X-0000-4000-8000-%012X", n, n * 7);
    PlistValue::Dictionary fields = {
        {"id", PlistValue::string(id)},
        {"kind", PlistValue::string(n % 5 == 0 ? "FSObject" : "sleep")},
        {"title", PlistValue::string("Item " + std::to_string(n) + " – Grüße")},
        {"children", PlistValue::array(std::move(children))},
        {"isHidden", PlistValue::boolean(n % 7 == 0)},
        {"unrecognizedKeys",
         PlistValue::dictionary({{"OSVersion2", PlistValue::string(std::to_string(n % 13))}})},
        {"keyEquivalent",
         PlistValue::dictionary({
             {"trigger", PlistValue::dictionary({{"character", PlistValue::string("K")}})},
             {"shift", PlistValue::boolean(true)},
             {"option", PlistValue::boolean(false)},
             {"control", PlistValue::boolean(false)},
             {"noCommand", PlistValue::boolean(false)},
         })},
    };
    // The same test as for "kind" above, so exactly the FSObject items get a location and a scan
    // depth. The depths run through 0, 1, 2, 3 for items 0, 5, 10, 15. The bookmark's fill byte
    // wraps at 256, so item 260 uses 4.
    if (n % 5 == 0) {
        fields.emplace(
            "location",
            PlistValue::dictionary({
                {"bookmark", PlistValue::data(PlistValue::Data(120, static_cast<std::uint8_t>(n)))},
                {"path", PlistValue::string("/Applications/App " + std::to_string(n) + ".app")},
                {"displayName", PlistValue::string("App " + std::to_string(n) + ".app")},
            }));
        fields.emplace("scanDepth", PlistValue::integer(n % 4));
    }
    return PlistValue::dictionary(std::move(fields));
}

// 1,000 top-level items, each with a submenu of nine: 10,000 items.
PlistValue menu() {
    PlistValue::Array top;
    int n = 0;
    for (int i = 0; i < 1000; ++i) {
        PlistValue::Array children;
        // Children take their numbers before their parent: the first group is 0 to 8 under 9, the
        // next 10 to 18 under 19. A parent's number thus ends in 9 and is no multiple of 5, so
        // locations occur only on leaves, two a group and 2,000 in all.
        for (int j = 0; j < 9; ++j)
            children.push_back(item(n++, {}));
        top.push_back(item(n++, std::move(children)));
    }
    return PlistValue::array(std::move(top));
}

void writeBinary(benchmark::State& state) {
    // The tree is built before the loop, so that only the encoding is timed.
    const PlistValue value = menu();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::writeBinaryPropertyList(value));
}
BENCHMARK(writeBinary)->Unit(benchmark::kMillisecond);

void readBinary(benchmark::State& state) {
    // Encoded once, outside the timed loop, which then measures parsing alone.
    const auto bytes = *platform::writeBinaryPropertyList(menu());
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::readPropertyList(bytes));
}
BENCHMARK(readBinary)->Unit(benchmark::kMillisecond);

void writeXml(benchmark::State& state) {
    const PlistValue value = menu();
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::writeXmlPropertyList(value));
}
BENCHMARK(writeXml)->Unit(benchmark::kMillisecond);

void readXml(benchmark::State& state) {
    const auto xml = *platform::writeXmlPropertyList(menu());
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::readPropertyList(xml));
}
BENCHMARK(readXml)->Unit(benchmark::kMillisecond);

// A dictionary whose keys a file holds in reverse order, the worst order for a sorted dictionary
// built entry by entry, where the cost a key would grow with the count. Read in bulk, it grows
// only by the sort's logarithm and the memory's speed from 1,000 to 1,000,000 keys.
std::string reverseKey(std::int64_t i, std::int64_t count) {
    char key[24];
    // The zero padding makes text order match number order: of 1,000 keys the first is k000001000
    // and the last k000000001. This holds for counts of up to nine digits.
    std::snprintf(key, sizeof key, "k%09lld", static_cast<long long>(count - i));
    return key;
}

template <class Bytes>
void readPerKey(benchmark::State& state, const Bytes& bytes) {
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::readPropertyList(bytes));
    // The library multiplies the key count by the iterations, divides by the time and inverts the
    // result, which leaves seconds per key. For example, 10 reads of 1,000 keys in 0.01 s give one
    // microsecond.
    state.counters["per_key"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                   benchmark::Counter::kIsIterationInvariantRate |
                                                       benchmark::Counter::kInvert);
}

void readBinaryReverseKeys(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    platform::BinaryPropertyListEncoder encoder;
    std::vector<std::pair<platform::BinaryPropertyListEncoder::Ref,
                          platform::BinaryPropertyListEncoder::Ref>>
        entries;
    // The vector keeps the pairs in descending key order up to the encoder. The two encoder calls
    // may run in either order, but each pair still joins its own key and value.
    for (std::int64_t i = 0; i < count; ++i)
        entries.emplace_back(encoder.string(reverseKey(i, count)), encoder.integer(i));
    readPerKey(state, *encoder.finish(encoder.dictionary(entries)));
}

void readXmlReverseKeys(benchmark::State& state) {
    const std::int64_t count = state.range(0);
    std::string xml = "<plist><dict>";
    // Keys are a letter and digits, so they need no XML escaping.
    for (std::int64_t i = 0; i < count; ++i)
        xml +=
            "<key>" + reverseKey(i, count) + "</key><integer>" + std::to_string(i) + "</integer>";
    readPerKey(state, xml + "</dict></plist>");
}

// Starts without an arrow because each use below supplies it.
#define KEY_COUNTS Arg(1'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)
BENCHMARK(readBinaryReverseKeys)->KEY_COUNTS;
BENCHMARK(readXmlReverseKeys)->KEY_COUNTS;

} // namespace

int main(int argc, char** argv) {
    // Handled before the library's Initialize, so the benchmark flags are never parsed and nothing
    // is timed in this mode.
    if (argc == 3 && std::strcmp(argv[1], "--write-sample") == 0) {
        const auto bytes = *platform::writeBinaryPropertyList(menu());
        // The stream is a temporary, closed at the end of this statement and so before the return.
        std::ofstream(argv[2], std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
