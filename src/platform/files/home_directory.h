#pragma once

#include <string>

namespace platform {

// The user's home folder.
class HomeDirectory {
public:
    virtual ~HomeDirectory() = default;
    virtual std::string path() const = 0;
};

// The home folder's path, without a trailing "/".
std::string homeDirectory();

} // namespace platform
