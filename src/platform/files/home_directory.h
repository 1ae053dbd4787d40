#pragma once

#include <string>

namespace platform {

// The user's home folder.
class HomeDirectory {
public:
    virtual ~HomeDirectory() = default;
    virtual std::string path() const = 0;
    // The user's own folder for files that can be made again; ".cache" in the home folder.
    virtual std::string cachePath() const { return path() + "/.cache"; }
};

// The home folder's path, without a trailing "/".
std::string homeDirectory();
// The user's cache folder, which need not exist yet.
std::string userCacheDirectory();

} // namespace platform
