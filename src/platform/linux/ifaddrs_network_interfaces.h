#pragma once

#include <functional>

#include "platform/network/network_interfaces.h"

struct ifaddrs;

namespace platform::linux_desktop {

// The interface address list of getifaddrs, copied and freed at once. The two calls are a seam
// that tests replace.
class IfaddrsNetworkInterfaces : public NetworkInterfaces {
public:
    using Get = std::function<int(ifaddrs**)>;
    using Free = std::function<void(ifaddrs*)>;
    IfaddrsNetworkInterfaces();
    IfaddrsNetworkInterfaces(Get get, Free free);

    std::expected<std::vector<InterfaceAddress>, Failure> interfaceAddresses() override;

private:
    Get get_;
    Free free_;
};

} // namespace platform::linux_desktop
