#include <filesystem>
#include <thread>

#include "support/temp_dir.h"
#include "support/x11_test.h"
#include "system/network_locations.h"

using namespace std::chrono_literals;

// A location switch that ends after the program has quit is dropped; it does not abort.
TEST(NetworkLocationsAtQuit, ASwitchInFlightWhenTheProgramQuitsIsDropped) {
    TempDir dir;
    auto tool = dir.write("scselect", "#!/bin/sh\nsleep 0.3\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    bridges::NetworkLocations locations;
    locations.toolPath = tool.string();
    bool completed = false;
    {
        OwnLinuxSystem own;
        locations.selectLocation("F0000000-0000-4000-8000-000000000001",
                                 [&](bool) { completed = true; });
        own.quit();
        std::this_thread::sleep_for(1s);
    }
    pumpEventsFor(100ms);
    EXPECT_FALSE(completed);
}
