#include "platform/network/network_interfaces.h"

#include <arpa/inet.h>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/system.h"

namespace platform {

namespace {
// Copies the whole structure, port and unused bytes included. Callers zero it first, so equal
// texts give equal SocketAddress values.
template <class Address>
SocketAddress fromStructure(const Address& address, int family) {
    SocketAddress result;
    result.family = family;
    auto* bytes = reinterpret_cast<const std::uint8_t*>(&address);
    result.bytes.assign(bytes, bytes + sizeof address);
    return result;
}
} // namespace

SocketAddress SocketAddress::ipv4(std::string_view dotted) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    if (inet_pton(AF_INET, std::string(dotted).c_str(), &address.sin_addr) != 1)
        return {};
    return fromStructure(address, AF_INET);
}

SocketAddress SocketAddress::ipv6(std::string_view text) {
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    if (inet_pton(AF_INET6, std::string(text).c_str(), &address.sin6_addr) != 1)
        return {};
    return fromStructure(address, AF_INET6);
}

NetworkInterfaces& networkInterfaces() {
    return facility<NetworkInterfaces>();
}

std::optional<std::string> numericHost(const SocketAddress& address) {
    // The lower bound guarantees a family field and rejects a default SocketAddress; the upper one
    // keeps the copy inside storage.
    if (address.bytes.size() < sizeof(sa_family_t) ||
        address.bytes.size() > sizeof(sockaddr_storage))
        return std::nullopt;
    sockaddr_storage storage{};
    // Copied because a byte vector promises no alignment for a sockaddr. The family member then
    // overrides the one in the bytes.
    std::memcpy(&storage, address.bytes.data(), address.bytes.size());
    storage.ss_family = static_cast<sa_family_t>(address.family);
    char host[1025] = {};
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&storage),
                    static_cast<socklen_t>(address.bytes.size()), host, sizeof host, nullptr, 0,
                    NI_NUMERICHOST) != 0)
        return std::nullopt;
    return std::string(host);
}

} // namespace platform
