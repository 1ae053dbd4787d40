#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "system/network_locations.h"

// The network-location tool's output, line by line, parsed and sorted as the listing does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<bridges::NetworkLocations::Location> locations;
    while (!rest.empty()) {
        auto end = rest.find('\n');
        if (auto location = bridges::NetworkLocations::parseLocationLine(rest.substr(0, end)))
            locations.push_back(*location);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    }
    std::stable_sort(locations.begin(), locations.end(), bridges::NetworkLocations::compareByName);
    return 0;
}
