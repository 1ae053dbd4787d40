#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/url.h"

namespace model {

// Where a file item points: bookmark data, the file-system path and the name to show.
struct ItemLocation {
    std::optional<std::vector<std::uint8_t>> bookmark;
    std::optional<std::string> path;
    std::optional<std::string> displayName;

    struct Resolution {
        enum class Case { needsRefresh, bookmark, unresolved };
        enum class Source { storedPath, relocated };
        Case kind = Case::bookmark;
        Source via = Source::storedPath; // meaningful for needsRefresh
        friend bool operator==(const Resolution&, const Resolution&) = default;
    };

    // The file URL found and how; none when the target cannot be found.
    std::optional<std::pair<platform::Url, Resolution>> resolve() const;
    static ItemLocation forFileURL(const platform::Url& fileURL);

    friend bool operator==(const ItemLocation& a, const ItemLocation& b);
    std::size_t hash() const;
};

} // namespace model
