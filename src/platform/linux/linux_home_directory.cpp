/*
 * Gives the home and cache folders as plain strings, the home without trailing slashes unless it
 * is the root itself.
 */
#include "platform/linux/linux_home_directory.h"

#include <cstdlib>

#include "platform/linux/linux_paths.h"

namespace platform::linux_desktop {

std::string LinuxHomeDirectory::path() const {
    std::string home = homeFolder().string();
    while (home.size() > 1 && home.ends_with('/'))
        home.pop_back();
    return home.empty() ? "/" : home;
}

std::string LinuxHomeDirectory::cachePath() const {
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return cache;
    auto home = path();
    // A home of "/" adds nothing, so the result is "/.cache", not "//.cache".
    return (home == "/" ? "" : home) + "/.cache";
}

} // namespace platform::linux_desktop
