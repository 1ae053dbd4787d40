#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace platform {

// The interface flags that callers test, with the values of the system's headers.
namespace interface_flag {
inline constexpr std::uint32_t up = 0x1;
inline constexpr std::uint32_t loopback = 0x8;
} // namespace interface_flag

// A socket address as the system gives it: its family (2 for IPv4, 10 for IPv6 here) and the
// raw bytes of the address structure.
struct SocketAddress {
    int family = 0;
    std::vector<std::uint8_t> bytes;

    // Addresses from their text; an empty address (family 0) when the text is not one.
    static SocketAddress ipv4(std::string_view dotted);
    static SocketAddress ipv6(std::string_view text);
    friend bool operator==(const SocketAddress&, const SocketAddress&) = default;
};

// One element of the interface address list.
struct InterfaceAddress {
    std::string name;
    std::uint32_t flags = 0;
    std::optional<SocketAddress> address;
};

class NetworkInterfaces {
public:
    virtual ~NetworkInterfaces() = default;
    // The list in the system's order; fails when the system gives none.
    virtual std::expected<std::vector<InterfaceAddress>, Failure> interfaceAddresses() = 0;
};

NetworkInterfaces& networkInterfaces();

// The address as numeric host text (getnameinfo with NI_NUMERICHOST); none when it cannot be
// printed.
std::optional<std::string> numericHost(const SocketAddress& address);

} // namespace platform
