#pragma once

#include "platform/files/home_directory.h"

namespace platform::linux_desktop {

// $HOME, or the password database's entry for the user when it is unset; the cache folder is
// $XDG_CACHE_HOME, or ~/.cache when that is unset or not absolute.
class LinuxHomeDirectory : public HomeDirectory {
public:
    std::string path() const override;
    std::string cachePath() const override;
};

} // namespace platform::linux_desktop
