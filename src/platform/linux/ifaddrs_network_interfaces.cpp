/*
 * Turns the linked list that getifaddrs allocates into a vector that owns its data. It walks the
 * list, copies the name, flags and raw address bytes of each entry, then hands the list back to
 * the free call. A failed call becomes a Failure with its errno.
 */
#include "platform/linux/ifaddrs_network_interfaces.h"

#include <cerrno>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform::linux_desktop {

namespace {
// A sockaddr on Linux has no length field, so the family decides how many bytes to copy. Other
// families keep just the first sizeof(sockaddr) bytes.
std::size_t addressSize(int family) {
    switch (family) {
    case AF_INET:
        return sizeof(sockaddr_in);
    case AF_INET6:
        return sizeof(sockaddr_in6);
    default:
        return sizeof(sockaddr);
    }
}
} // namespace

IfaddrsNetworkInterfaces::IfaddrsNetworkInterfaces()
    : IfaddrsNetworkInterfaces(::getifaddrs, ::freeifaddrs) {}

IfaddrsNetworkInterfaces::IfaddrsNetworkInterfaces(Get get, Free free)
    : get_(std::move(get)), free_(std::move(free)) {}

std::expected<std::vector<InterfaceAddress>, Failure>
IfaddrsNetworkInterfaces::interfaceAddresses() {
    ifaddrs* list = nullptr;
    if (get_(&list) != 0)
        return std::unexpected(Failure::posix(errno, "getifaddrs"));
    std::vector<InterfaceAddress> addresses;
    for (auto* item = list; item; item = item->ifa_next) {
        InterfaceAddress address;
        if (item->ifa_name)
            address.name = item->ifa_name;
        address.flags = item->ifa_flags;
        // ifa_addr may be null; such an entry is still listed, without an address.
        if (item->ifa_addr) {
            SocketAddress socket;
            socket.family = item->ifa_addr->sa_family;
            auto* bytes = reinterpret_cast<const std::uint8_t*>(item->ifa_addr);
            socket.bytes.assign(bytes, bytes + addressSize(socket.family));
            address.address = std::move(socket);
        }
        addresses.push_back(std::move(address));
    }
    if (list)
        free_(list);
    return addresses;
}

} // namespace platform::linux_desktop
