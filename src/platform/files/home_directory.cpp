/*
 * Forwards both folder requests to the installed HomeDirectory, so a system can supply its own.
 */
#include "platform/files/home_directory.h"

#include "platform/system.h"

namespace platform {

std::string homeDirectory() {
    return facility<HomeDirectory>().path();
}

std::string userCacheDirectory() {
    return facility<HomeDirectory>().cachePath();
}

} // namespace platform
