#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/linux/feed_updater.h"
#include "shell/updater/qvrt_updater.h"
#include "support/info_keys.h"

using platform::PlistValue;

namespace {

// What the settings call a missing feed address is what the framework calls one: neither checks
// against an address the other takes for none.
TEST(FeedAddress, TheConfigurationCheckAndTheFrameworkAgree) {
    struct Case {
        std::string address;
        bool isAddress;
    };
    const std::vector<Case> cases{
        {"https://updates.example.org/feed.xml", true},
        {"HTTPS://updates.example.org:8443/feed.xml?channel=beta", true},
        {"https://user@updates.example.org/feed.xml", true},
        {"https://[2001:db8::1]/feed.xml", true},
        // Addresses, which the framework refuses for not being https.
        {"http://updates.example.org/feed.xml", true},
        {"file:///srv/feed.xml", true},
        {"data:,feed", true},
        {"mailto:updates@example.org", true},
        {"ftp://updates.example.org/feed.xml", true},
        // No addresses: web addresses without a host, and texts that are no URLs.
        {"https:///feed.xml", false},
        {"https:feed.xml", false},
        {"https://:443/feed.xml", false},
        {"https://user@/feed.xml", false},
        {"https://[]/feed.xml", false},
        {"http://", false},
        {"updates.example.org/feed.xml", false},
        {"https://updates.example.org/a b", false},
        {"https://b\u00fccher.example/feed.xml", false},
        {"https://updates.example.org/%zz", false},
        {"", false},
    };
    for (const auto& c : cases) {
        InfoKeys info({{"RevelaUpdateFeedURL", PlistValue::string(c.address)}});
        EXPECT_EQ(shell::configuredFeedURL().has_value(), c.isAddress) << c.address;
        EXPECT_EQ(platform::linux_desktop::feedURL().has_value(), c.isAddress) << c.address;
    }
}

} // namespace
