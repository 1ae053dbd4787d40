#pragma once

#include <set>

#include "platform/desktop/system_places.h"

namespace platform::sim {

// Every place is there unless the test takes it away.
class SimSystemPlaces : public SystemPlaces {
public:
    bool has(SystemPlace place) override { return !missing.contains(place); }

    std::set<SystemPlace> missing;
};

} // namespace platform::sim
