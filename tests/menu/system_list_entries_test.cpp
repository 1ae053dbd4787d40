/*
 * Checks the menu entries made from system state: running applications, mounted volumes, servers
 * and IP addresses. Each test writes a list into the simulated system, calls the matching function
 * in menu and compares the entries, often by their ids alone, since these also show order and
 * filtering. Volumes and interfaces can hold a failure in place of a list, and the functions then
 * return no entries.
 */
#include <gtest/gtest.h>

#include "menu/system_list_entries.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_network_interfaces.h"
#include "platform/sim/sim_running_applications.h"
#include "support/sim_test.h"

using menu::DynamicEntry;
using platform::ActivationPolicy;
using platform::Failure;
using platform::InterfaceAddress;
using platform::RunningApplication;
using platform::SocketAddress;
using platform::Url;
using platform::sim::SimMountedVolume;

namespace {

class SystemListEntriesTest : public SimTest {
protected:
    // Returns a reference into the simulated system, so assigning to the result replaces what the
    // code under test will read. The two accessors below work the same way.
    std::vector<RunningApplication>& applications() {
        return sim().get<platform::sim::SimRunningApplications>().applications;
    }
    platform::sim::SimVolumes& volumes() { return sim().get<platform::sim::SimVolumes>(); }
    auto& interfaces() { return sim().get<platform::sim::SimNetworkInterfaces>().addresses; }

    // The bundle URL is derived from the identifier, so an application made without one has
    // neither. The entry then has to get its id from the process and stays without a URL.
    static RunningApplication application(std::int32_t pid, std::optional<std::string> name,
                                          std::optional<std::string> identifier = std::nullopt,
                                          ActivationPolicy policy = ActivationPolicy::regular) {
        RunningApplication app;
        app.processIdentifier = pid;
        app.localizedName = std::move(name);
        app.bundleIdentifier = std::move(identifier);
        if (app.bundleIdentifier)
            app.bundleURL = Url::fileURLWithPath("/usr/share/applications/" +
                                                 *app.bundleIdentifier + ".desktop");
        app.activationPolicy = policy;
        return app;
    }
    static std::vector<std::string> ids(const std::vector<DynamicEntry>& entries) {
        std::vector<std::string> result;
        for (auto& entry : entries)
            result.push_back(entry.id);
        return result;
    }
};

TEST_F(SystemListEntriesTest, RunningApplicationRows) {
    // The id is the bundle identifier when there is one, otherwise "pid:" and the process number.
    // An application without a name gives no entry, as there would be nothing to show as its
    // title.
    auto withIdentifier =
        menu::runningApplicationEntry(application(7, "Editor", "org.example.Editor"));
    ASSERT_TRUE(withIdentifier);
    // Comparing whole entries also checks that the fields not set here keep their defaults.
    DynamicEntry expected;
    expected.id = "org.example.Editor";
    expected.title = expected.sortName = "Editor";
    expected.url = expected.fileURL =
        Url::fileURLWithPath("/usr/share/applications/org.example.Editor.desktop");
    expected.processIdentifier = 7;
    EXPECT_EQ(*withIdentifier, expected);

    auto bare = menu::runningApplicationEntry(application(4711, "Tool"));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->id, "pid:4711");
    EXPECT_FALSE(bare->url);
    EXPECT_FALSE(bare->fileURL);
    EXPECT_FALSE(bare->isDirectory);
    EXPECT_FALSE(menu::runningApplicationEntry(application(5, std::nullopt)));
}

TEST_F(SystemListEntriesTest, RegularApplicationsSortedByTitleKeepingTheWorkspaceOrderOfEquals) {
    // The accessory application and the one without a name drop out. The rest sort without regard
    // to case and with digits by value: A, a2, a10, b. Both Twins have equal titles, so the order
    // of this list decides, and twin.one stays first.
    applications() = {
        application(1, "b"),
        application(2, "Panel", "panel", ActivationPolicy::accessory),
        application(3, "a10"),
        application(4, std::nullopt),
        application(5, "Twin", "twin.one"),
        application(6, "a2"),
        application(7, "Twin", "twin.two"),
        application(8, "A"),
    };
    EXPECT_EQ(
        ids(menu::runningApplicationEntries()),
        (std::vector<std::string>{"pid:8", "pid:6", "pid:3", "pid:1", "twin.one", "twin.two"}));
}

TEST_F(SystemListEntriesTest, VolumesInTheSystemsOrderWithTheirNames) {
    // Volumes are not sorted: "USB" stays ahead of "Photos". A volume whose name is absent or
    // can't be read takes the last part of its path, giving "My Disk" and "USB". A name that is
    // present wins over the path, so LABEL appears as "Photos".
    volumes().mounted = std::vector<SimMountedVolume>{
        {Url::fileURLWithPath("/", true), std::optional<std::string>("Filesystem root")},
        {Url::fileURLWithPath("/media/ann/My Disk", true), std::optional<std::string>()},
        {Url::fileURLWithPath("/media/ann/USB", true),
         std::unexpected(Failure::cocoa(256, "unreadable"))},
        {Url::fileURLWithPath("/media/ann/LABEL", true), std::optional<std::string>("Photos")},
    };
    auto entries = menu::mountedVolumeEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].id, "/");
    EXPECT_EQ(entries[0].title, "Filesystem root");
    EXPECT_EQ(entries[0].url, Url::fileURLWithPath("/", true));
    EXPECT_EQ(entries[0].fileURL, entries[0].url);
    EXPECT_TRUE(entries[0].isDirectory);
    EXPECT_FALSE(entries[0].isPackage);
    EXPECT_EQ(entries[1].id, "/media/ann/My Disk");
    EXPECT_EQ(entries[1].title, "My Disk");
    EXPECT_EQ(entries[2].title, "USB");
    EXPECT_EQ(entries[3].title, "Photos");
    EXPECT_EQ(entries[3].sortName, "Photos");
    // A failed volume list gives an empty result, the same as having no volumes, so callers need
    // no error handling.
    volumes().mounted = std::unexpected(Failure::cocoa(256, "no list"));
    EXPECT_TRUE(menu::mountedVolumeEntries().empty());
}

TEST_F(SystemListEntriesTest, ServersAreTheVolumesKnownNotToBeLocal) {
    // Stands for a volume whose local flag can't be read, which differs from a flag that was read
    // but has no value, as for /srv/unsure. Both count as unknown.
    auto readFailure = std::unexpected(Failure::cocoa(256, "unknown"));
    volumes().mounted = std::vector<SimMountedVolume>{
        {Url::fileURLWithPath("/", true), std::optional<std::string>(), std::optional<bool>(true)},
        {Url::fileURLWithPath("/media/ann/Stick", true), std::optional<std::string>(),
         std::optional<bool>(true)},
        {Url::fileURLWithPath("/srv/music", true), std::optional<std::string>(),
         std::optional<bool>(false)},
        {Url::fileURLWithPath("/run/user/1/gvfs/new:host=x", true), std::optional<std::string>(),
         readFailure},
        {Url::fileURLWithPath("/srv/unsure", true), std::optional<std::string>(),
         std::optional<bool>()},
        {Url::fileURLWithPath("/run/user/1/gvfs/sftp:host=example.org", true),
         std::optional<std::string>(), std::optional<bool>(false)},
    };
    // A volume is a server when its flag is known to be false. Unknown ones are left out, even
    // under a gvfs path, so two of the six remain; the path itself plays no part.
    EXPECT_EQ(ids(menu::serverVolumeEntries()),
              (std::vector<std::string>{"/srv/music", "/run/user/1/gvfs/sftp:host=example.org"}));
    // The plain volume list ignores the flag and keeps all six.
    EXPECT_EQ(menu::mountedVolumeEntries().size(), 6u);
}

TEST_F(SystemListEntriesTest, IPv4AddressesOfInterfacesThatAreUpAndNotTheLoopback) {
    // Cut to a single byte, this address is too short to hold an IPv4 address. The entry must be
    // skipped, not read past its end.
    auto short4 = SocketAddress::ipv4("10.0.0.1");
    short4.bytes.resize(1);
    // Bit 0x1 marks an interface as up and 0x8 as the loopback. lo0 is up but the loopback, and
    // en1 has an address but lacks 0x1, so both drop out. Entries with an IPv6 address or none at
    // all are skipped one by one, which leaves the two IPv4 addresses of en0.
    interfaces() = std::vector<InterfaceAddress>{
        {"lo0", 0x1 | 0x8, SocketAddress::ipv4("127.0.0.1")},
        {"en0", 0x1 | 0x2, SocketAddress::ipv6("fe80::1")},
        {"en0", 0x1 | 0x2, SocketAddress::ipv4("192.168.1.20")},
        {"en0", 0x1, SocketAddress::ipv4("192.168.1.21")},
        {"en1", 0x2, SocketAddress::ipv4("10.1.1.1")},
        {"en2", 0x1, std::nullopt},
        {"en3", 0x1, short4},
    };
    auto entries = menu::ipAddressEntries();
    ASSERT_EQ(entries.size(), 2u);
    DynamicEntry expected;
    // The id joins interface and address, because one interface can have several addresses, as en0
    // has here; its name alone would give both entries the same id. The title has a blank after
    // the colon, the id doesn't.
    expected.id = "en0:192.168.1.20";
    expected.title = expected.sortName = "en0: 192.168.1.20";
    EXPECT_EQ(entries[0], expected);
    EXPECT_EQ(entries[1].id, "en0:192.168.1.21");
    // As with volumes, a failure to read the interfaces ends in an empty list.
    interfaces() = std::unexpected(Failure::posix(12, "getifaddrs"));
    EXPECT_TRUE(menu::ipAddressEntries().empty());
}

} // namespace
