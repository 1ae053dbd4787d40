#pragma once

#include <cstddef>
#include <optional>

#include "platform/text/uuid.h"

namespace model {

// Where items are inserted: among the children of parent (none: the top level), at index (none:
// after the last one).
struct MenuInsertionPoint {
    std::optional<platform::Uuid> parent;
    std::optional<std::ptrdiff_t> index;

    // The end of the top level.
    static const MenuInsertionPoint topLevelEnd;

    friend bool operator==(const MenuInsertionPoint&, const MenuInsertionPoint&) = default;
};

inline const MenuInsertionPoint MenuInsertionPoint::topLevelEnd{};

} // namespace model
