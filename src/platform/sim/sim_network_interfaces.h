#pragma once

#include <vector>

#include "platform/network/network_interfaces.h"

namespace platform::sim {

// The interface address list a test sets, or the failure it sets.
class SimNetworkInterfaces : public NetworkInterfaces {
public:
    std::expected<std::vector<InterfaceAddress>, Failure> interfaceAddresses() override {
        return addresses;
    }
    std::expected<std::vector<InterfaceAddress>, Failure> addresses =
        std::vector<InterfaceAddress>{};
};

} // namespace platform::sim
