#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/desktop/pane_lookup.h"

namespace platform::sim {

// The settings panels the test installs, by pane identifier; every panel opened is recorded.
class SimPaneLookup : public PaneLookup {
public:
    bool hasPanel(std::string_view identifier) override;
    std::expected<void, Failure> openPanel(std::string_view identifier) override;

    std::set<std::string, std::less<>> panels;
    std::vector<std::string> openedPanels;
    int queries = 0;
};

} // namespace platform::sim
