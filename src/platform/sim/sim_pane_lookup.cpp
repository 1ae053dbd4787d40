/*
 * Answers from the set of installed identifiers. A refused opening is not recorded in
 * openedPanels, and openPanel() does its own lookup without adding to queries.
 */
#include "platform/sim/sim_pane_lookup.h"

namespace platform::sim {

bool SimPaneLookup::hasPanel(std::string_view identifier) {
    ++queries;
    return panels.contains(identifier);
}

std::expected<void, Failure> SimPaneLookup::openPanel(std::string_view identifier) {
    if (!panels.contains(identifier))
        return std::unexpected(
            Failure::cocoa(cocoa::fileNoSuchFile, "This desktop has no such settings panel."));
    openedPanels.emplace_back(identifier);
    return {};
}

} // namespace platform::sim
