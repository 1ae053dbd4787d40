// Reads arbitrary bytes as an older menu file. Locations resolve on a simulated system whose
// application folders are rooted in a folder that does not exist.
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "model/legacy_item_format.h"
#include "model/stored_menu.h"
#include "platform/sim/sim_system.h"
#include "platform/sim/sim_system_paths.h"

namespace {
std::string inputPath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto system = std::make_unique<platform::sim::SimSystem>();
    system->get<platform::sim::SimSystemPaths>().root = "/nonexistent-fuzz-root";
    platform::System::install(std::move(system));
    char pattern[] = "/tmp/legacy-menu-fuzz-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0)
        std::abort();
    close(fd);
    inputPath = pattern;
    std::atexit([] { unlink(inputPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(inputPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto items = model::loadLegacyMenu(platform::Url::fileURLWithPath(inputPath), "MenuDesc");
    // Whatever the older format gives must be storable.
    if (items && !model::stored_menu::encodeMenu(*items))
        std::abort();
    return 0;
}
