#pragma once

#include <string>

#include "platform/files/file_resources.h"

namespace platform::sim {

// File resource values from the real files; volumes come from a mount table that the test
// writes (none until it sets one).
class SimFileResources : public MountTableFileResources {
public:
    SimFileResources() : MountTableFileResources({}, {}) {}
    void setMountTable(std::string mountInfoPath, std::string labelFolder) {
        mountInfoPath_ = std::move(mountInfoPath);
        labelFolder_ = std::move(labelFolder);
    }
};

} // namespace platform::sim
