#pragma once

#include <vector>

#include "platform/desktop/desktop_entries.h"

namespace platform::sim {

// The entries a test lists; each listing is counted.
class SimDesktopEntries : public DesktopEntries {
public:
    std::vector<DesktopEntry> entries() override {
        ++listings;
        return list;
    }
    std::vector<DesktopEntry> list;
    int listings = 0;
};

} // namespace platform::sim
