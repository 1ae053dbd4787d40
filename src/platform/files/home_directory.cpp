/*
 * Asks the installed HomeDirectory for the path on each call.
 */
#include "platform/files/home_directory.h"

#include "platform/system.h"

namespace platform {

std::string homeDirectory() {
    return facility<HomeDirectory>().path();
}

} // namespace platform
