#pragma once

#include <cstdint>
#include <unordered_set>

#include "model/menu_item_kind.h"

namespace bridges {

// The kinds of menu item that can carry a badge.
const std::unordered_set<model::MenuItemKind::Case>& badgeKinds();

// Pending counts read afresh from other applications' preferences; each is 0 or more.
struct BadgeCounts {
    std::int64_t systemSettingsAttention = 0;
    std::int64_t softwareUpdate = 0;
    std::int64_t appStore = 0;
    friend bool operator==(const BadgeCounts&, const BadgeCounts&) = default;
};

BadgeCounts updateBadgeCounts();
std::int64_t readAttentionBadgeCount();
std::int64_t readSoftwareUpdateBadgeCount();

} // namespace bridges
