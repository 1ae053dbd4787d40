#pragma once

#include "platform/files/home_directory.h"

namespace platform::linux_desktop {

// $HOME, or the password database's entry for the user when it is unset.
class LinuxHomeDirectory : public HomeDirectory {
public:
    std::string path() const override;
};

} // namespace platform::linux_desktop
