/*
 * Checks how the badge counts are read from property lists. The fixture points ApplicationDomains
 * at a temporary folder, write() puts one binary list per domain there, and the tests compare what
 * the bridges functions then return. One count is a sum over a dictionary and the other two are
 * single numbers; unusable or negative results become zero and huge ones stop at the largest
 * integer.
 */
#include <cstdint>
#include <limits>

#include "platform/defaults/application_domains.h"
#include "platform/plist/property_list_formats.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"
#include "system/badge_counts.h"

using platform::PlistValue;

namespace {

class BadgeCountsTest : public SimTest {
protected:
    // folder is a member, so it is already constructed when this body runs, even though it is
    // declared further down.
    BadgeCountsTest() { sim().get<platform::ApplicationDomains>().setFolder(folder.path()); }
    // Writes the whole domain: values from an earlier write to the same domain are not merged in.
    void write(const std::string& domain, PlistValue::Dictionary values) {
        auto bytes = platform::writeBinaryPropertyList(PlistValue::dictionary(std::move(values)));
        ASSERT_TRUE(bytes);
        folder.write(domain + ".plist", std::string(bytes->begin(), bytes->end()));
    }
    TempDir folder;
};

TEST_F(BadgeCountsTest, ReadsTheThreeCounts) {
    // The entries are summed and the text adds nothing, although it looks like a number: 2 + 1 =
    // 3.
    write("com.apple.systempreferences",
          {{"AttentionPrefBundleIDs", PlistValue::dictionary({{"a", PlistValue::integer(2)},
                                                              {"b", PlistValue::integer(1)},
                                                              {"c", PlistValue::string("7")}})}});
    write("com.apple.SoftwareUpdate",
          {{"LastRecommendedUpdatesAvailable", PlistValue::integer(4)}});
    write("com.apple.appstored", {{"BadgeCount", PlistValue::integer(5)}});
    EXPECT_EQ(bridges::updateBadgeCounts(), (bridges::BadgeCounts{3, 4, 5}));
}

TEST_F(BadgeCountsTest, MissingIllTypedAndNegativeValuesCountZero) {
    // No file has been written yet, so this covers domains that are missing altogether.
    EXPECT_EQ(bridges::updateBadgeCounts(), (bridges::BadgeCounts{}));
    write("com.apple.systempreferences",
          {{"AttentionPrefBundleIDs", PlistValue::dictionary({{"a", PlistValue::integer(-3)}})}});
    write("com.apple.SoftwareUpdate",
          {{"LastRecommendedUpdatesAvailable", PlistValue::string("4")}});
    write("com.apple.appstored", {{"BadgeCount", PlistValue::integer(-1)}});
    EXPECT_EQ(bridges::updateBadgeCounts(), (bridges::BadgeCounts{}));
    // Here the value itself has the wrong type: a number where a dictionary is expected counts
    // zero, not 9.
    write("com.apple.systempreferences", {{"AttentionPrefBundleIDs", PlistValue::integer(9)}});
    EXPECT_EQ(bridges::readAttentionBadgeCount(), 0);
}

TEST_F(BadgeCountsTest, HugeCountsStayLargeInsteadOfWrapping) {
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    write("com.apple.systempreferences",
          {{"AttentionPrefBundleIDs", PlistValue::dictionary({{"a", PlistValue::integer(most)},
                                                              {"b", PlistValue::integer(most)},
                                                              {"c", PlistValue::real(1e300)}})}});
    write("com.apple.SoftwareUpdate",
          {{"LastRecommendedUpdatesAvailable", PlistValue::real(1e300)}});
    write("com.apple.appstored",
          {{"BadgeCount", PlistValue::real(std::numeric_limits<double>::quiet_NaN())}});
    // most + most would overflow and 1e300 does not fit the integer type, so both stop at most.
    // NaN has no integer value and counts zero.
    EXPECT_EQ(bridges::updateBadgeCounts(), (bridges::BadgeCounts{most, most, 0}));
    // The exact total is most - most - most + 2 = 2 - most, which is negative, so the count is 0.
    // Skipping the negative entries would give most instead, and raising the running sum to zero
    // after each entry would give 2.
    write("com.apple.systempreferences",
          {{"AttentionPrefBundleIDs", PlistValue::dictionary({{"a", PlistValue::integer(most)},
                                                              {"b", PlistValue::integer(-most)},
                                                              {"c", PlistValue::integer(-most)},
                                                              {"d", PlistValue::integer(2)}})}});
    EXPECT_EQ(bridges::readAttentionBadgeCount(), 0);
}

TEST_F(BadgeCountsTest, CountsAreReadAfreshEveryTime) {
    write("com.apple.appstored", {{"BadgeCount", PlistValue::integer(1)}});
    EXPECT_EQ(bridges::updateBadgeCounts().appStore, 1);
    // The same process reads the file a second time, so a value kept from the first read would
    // show here as 1.
    write("com.apple.appstored", {{"BadgeCount", PlistValue::integer(6)}});
    EXPECT_EQ(bridges::updateBadgeCounts().appStore, 6);
}

TEST_F(BadgeCountsTest, FourKindsCarryABadge) {
    EXPECT_EQ(bridges::badgeKinds().size(), 4u);
    EXPECT_TRUE(bridges::badgeKinds().contains(model::MenuItemKind::softwareUpdate));
    EXPECT_FALSE(bridges::badgeKinds().contains(model::MenuItemKind::separator));
}

} // namespace
