/*
 * Gives the home folder as a string without trailing slashes, so /home/user// becomes /home/user
 * while / stays as it is.
 */
#include "platform/linux/linux_home_directory.h"

#include "platform/linux/linux_paths.h"

namespace platform::linux_desktop {

std::string LinuxHomeDirectory::path() const {
    std::string home = homeFolder().string();
    while (home.size() > 1 && home.ends_with('/'))
        home.pop_back();
    return home.empty() ? "/" : home;
}

} // namespace platform::linux_desktop
