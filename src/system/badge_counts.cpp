#include "system/badge_counts.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/defaults/application_domains.h"
#include "platform/system.h"

namespace bridges {

using platform::PlistValue;

const std::unordered_set<model::MenuItemKind::Case>& badgeKinds() {
    static const std::unordered_set<model::MenuItemKind::Case> kinds = {
        model::MenuItemKind::appStore, model::MenuItemKind::softwareUpdate,
        model::MenuItemKind::systemPrefs, model::MenuItemKind::simpleSystemPrefs};
    return kinds;
}

namespace {

std::optional<PlistValue> value(std::string_view domain, std::string_view key) {
    auto values = platform::facility<platform::ApplicationDomains>().read(domain);
    auto it = values.find(key);
    if (it == values.end())
        return std::nullopt;
    return it->second;
}

constexpr auto mostCount = std::numeric_limits<std::int64_t>::max();

std::int64_t integerOf(const PlistValue& number) {
    if (auto* integer = number.asInteger())
        return *integer;
    // Another program's file may hold any real; out of range it would not convert.
    if (auto* real = number.asReal()) {
        if (std::isnan(*real))
            return 0;
        if (*real >= 0x1p63)
            return mostCount;
        if (*real < -0x1p63)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(*real);
    }
    return 0;
}

std::int64_t count(std::string_view domain, std::string_view key) {
    auto found = value(domain, key);
    return found ? std::max<std::int64_t>(0, integerOf(*found)) : 0;
}

} // namespace

std::int64_t readAttentionBadgeCount() {
    auto found = value("com.apple.systempreferences", "AttentionPrefBundleIDs");
    auto* entries = found ? found->asDictionary() : nullptr;
    if (!entries)
        return 0;
    // Summed wide, so that large entries neither wrap nor depend on their order.
    __extension__ using Wide = __int128;
    Wide sum = 0;
    for (auto& [name, entry] : *entries)
        sum += integerOf(entry);
    return static_cast<std::int64_t>(std::clamp<Wide>(sum, 0, mostCount));
}

std::int64_t readSoftwareUpdateBadgeCount() {
    // Read for any user and any host; other applications' domains here have one scope only.
    return count("com.apple.SoftwareUpdate", "LastRecommendedUpdatesAvailable");
}

BadgeCounts updateBadgeCounts() {
    return {readAttentionBadgeCount(), readSoftwareUpdateBadgeCount(),
            count("com.apple.appstored", "BadgeCount")};
}

} // namespace bridges
