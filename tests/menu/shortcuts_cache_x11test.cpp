#include <filesystem>
#include <thread>

#include "menu/shortcuts_cache.h"
#include "support/temp_dir.h"
#include "support/x11_test.h"

using namespace std::chrono_literals;

// A listing that ends after the program has quit is dropped: it neither aborts nor reaches the
// cache, whose system is gone.
TEST(ShortcutsCacheAtQuit, AListingInFlightWhenTheProgramQuitsIsDropped) {
    TempDir dir;
    auto tool = dir.write("shortcuts", "#!/bin/sh\nsleep 0.3\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    bool completed = false;
    {
        OwnLinuxSystem own;
        menu::ShortcutsCache cache{menu::ShortcutsProvider{tool.string()}};
        cache.loadLibrary([&](const menu::ShortcutsLibrary&) { completed = true; });
        own.quit();
        std::this_thread::sleep_for(1s);
        pumpEventsFor(100ms);
    }
    pumpEventsFor(100ms);
    EXPECT_FALSE(completed);
}
