#pragma once

#include <string>

#include "platform/files/system_paths.h"

namespace platform::sim {

// Fixed system paths under a root folder that the test sets; with no root they stay as written.
class SimSystemPaths : public SystemPaths {
public:
    std::string resolve(std::string_view fixedPath) const override {
        return root + std::string(fixedPath);
    }
    // A folder path without a trailing "/", such as a test's temporary folder.
    std::string root;
};

} // namespace platform::sim
