#pragma once

#include <string>
#include <string_view>

namespace platform {

// Where the system's fixed folders (such as "/Applications") are on this system. The Linux
// system uses them as written; the simulated system roots them in a folder a test chooses.
class SystemPaths {
public:
    virtual ~SystemPaths() = default;
    // The real path for a fixed absolute path.
    virtual std::string resolve(std::string_view fixedPath) const = 0;
};

// Shorthand for the installed system's SystemPaths::resolve.
std::string systemPath(std::string_view fixedPath);

// Fixed paths as they are written.
class PlainSystemPaths : public SystemPaths {
public:
    std::string resolve(std::string_view fixedPath) const override {
        return std::string(fixedPath);
    }
};

} // namespace platform
