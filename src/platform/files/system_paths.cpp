/*
 * Forwards a fixed path to the installed system's SystemPaths facility.
 */
#include "platform/files/system_paths.h"

#include "platform/system.h"

namespace platform {

std::string systemPath(std::string_view fixedPath) {
    return facility<SystemPaths>().resolve(fixedPath);
}

} // namespace platform
