#include <cstddef>
#include <cstdint>
#include <string_view>

#include "system/network_locations.h"

// The network-location tool's output, parsed and sorted as the listing does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto locations = bridges::NetworkLocations::locationsInOutput(
        std::string_view(reinterpret_cast<const char*>(data), size));
    (void)locations;
    return 0;
}
