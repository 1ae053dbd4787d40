/*
 * Drives the interface reader through two injected callables, one in the place of getifaddrs and
 * one in the place of freeifaddrs, so the result and the number of frees can be checked against a
 * known list. The fakes hand out a list built in memory, a failure or a null list, and count frees
 * in a variable of the test. The last test uses the default constructor and so reads the machine's
 * own interfaces.
 */
#include <arpa/inet.h>
#include <cerrno>
#include <gtest/gtest.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "platform/linux/ifaddrs_network_interfaces.h"

using platform::numericHost;
using platform::linux_desktop::IfaddrsNetworkInterfaces;

namespace {

// A list as getifaddrs gives it, which the test owns.
struct FakeList {
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    ifaddrs lo{}, eth{}, eth6{}, bare{};
    char loName[3] = "lo", ethName[5] = "eth0";
    FakeList() {
        v4.sin_family = AF_INET;
        inet_pton(AF_INET, "192.168.1.20", &v4.sin_addr);
        v6.sin6_family = AF_INET6;
        inet_pton(AF_INET6, "fe80::1", &v6.sin6_addr);
        // The first field is the next pointer, so the chain runs lo, eth, eth6, bare. The nodes
        // point at members of this same object, so a copy of a FakeList would still point into the
        // one it was copied from.
        lo = {&eth, loName, IFF_UP | IFF_LOOPBACK, nullptr, nullptr, {}, nullptr};
        eth = {&eth6, ethName, IFF_UP, reinterpret_cast<sockaddr*>(&v4), nullptr, {}, nullptr};
        eth6 = {&bare, ethName, IFF_UP, reinterpret_cast<sockaddr*>(&v6), nullptr, {}, nullptr};
        bare = {nullptr, ethName, 0, nullptr, nullptr, {}, nullptr};
    }
};

TEST(IfaddrsNetworkInterfaces, CopiesTheListAndFreesItAtOnce) {
    FakeList list;
    int frees = 0;
    IfaddrsNetworkInterfaces interfaces(
        [&](ifaddrs** out) {
            *out = &list.lo;
            return 0;
        },
        [&](ifaddrs* freed) {
            EXPECT_EQ(freed, &list.lo);
            ++frees;
        });
    auto addresses = interfaces.interfaceAddresses();
    EXPECT_EQ(frees, 1);
    ASSERT_TRUE(addresses);
    ASSERT_EQ(addresses->size(), 4u);
    EXPECT_EQ((*addresses)[0].name, "lo");
    EXPECT_EQ((*addresses)[0].flags, static_cast<std::uint32_t>(IFF_UP | IFF_LOOPBACK));
    // A node with a null address is kept as an entry without one, not skipped. That is why lo and
    // bare both count towards the four.
    EXPECT_FALSE((*addresses)[0].address);
    ASSERT_TRUE((*addresses)[1].address);
    EXPECT_EQ((*addresses)[1].address->family, AF_INET);
    EXPECT_EQ(numericHost(*(*addresses)[1].address), "192.168.1.20");
    EXPECT_EQ((*addresses)[2].address->family, AF_INET6);
    EXPECT_EQ(numericHost(*(*addresses)[2].address), "fe80::1");
    EXPECT_EQ((*addresses)[3].flags, 0u);
}

TEST(IfaddrsNetworkInterfaces, AFailedCallIsAFailureAndAnEmptyListIsEmpty) {
    int frees = 0;
    IfaddrsNetworkInterfaces failing(
        [](ifaddrs**) {
            errno = ENOMEM;
            return -1;
        },
        [&](ifaddrs*) { ++frees; });
    auto failed = failing.interfaceAddresses();
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().code, ENOMEM);
    IfaddrsNetworkInterfaces empty(
        [](ifaddrs** out) {
            *out = nullptr;
            return 0;
        },
        [&](ifaddrs*) { ++frees; });
    auto none = empty.interfaceAddresses();
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // Neither a failed call nor a null list leaves anything to free, so the counter the two
    // readers share stays at 0.
    EXPECT_EQ(frees, 0);
}

TEST(IfaddrsNetworkInterfaces, TheRealListHasTheLoopback) {
    auto addresses = IfaddrsNetworkInterfaces().interfaceAddresses();
    ASSERT_TRUE(addresses);
    bool loopback = false;
    for (auto& address : *addresses)
        loopback = loopback || (address.flags & IFF_LOOPBACK) != 0;
    EXPECT_TRUE(loopback);
}

} // namespace
