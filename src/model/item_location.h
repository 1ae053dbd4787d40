#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/url.h"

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

        // Found, but not through a current bookmark: the stored location should be rewritten.
        static Resolution needsRefresh(Source via) { return {Case::needsRefresh, via}; }
        // Found through a current bookmark.
        static Resolution bookmark() { return {Case::bookmark, Source::storedPath}; }
        static Resolution unresolved() { return {Case::unresolved, Source::storedPath}; }
        friend bool operator==(const Resolution&, const Resolution&) = default;
    };

    // The file URL found and how; none when the target cannot be found. Tries the bookmark,
    // then the stored path, then the stored path's last component in each relocation folder.
    std::optional<std::pair<platform::Url, Resolution>> resolve() const;
    // Bookmark data (when it can be made), the normalised path and the last path component.
    static ItemLocation forFileURL(const platform::Url& fileURL);

    friend bool operator==(const ItemLocation& a, const ItemLocation& b);
    std::size_t hash() const;
};

// Searched in this order for a target whose stored path no longer exists.
inline constexpr std::array<std::string_view, 6> relocationFolders{
    "/System/Applications",           "/Applications",
    "/System/Applications/Utilities", "/Applications/Utilities",
    "/System/Library/CoreServices",   "/System/Library/CoreServices/Applications",
};

// The URL's path without percent coding and without trailing "/" (the root stays "/").
std::string normalizedPath(const platform::Url& url);
// The name to show for a file: its localized name, else its volume's name, else its last path
// component; none when none of them is non-empty and other than "/".
std::optional<std::string> fileDisplayName(const platform::Url& fileURL);

} // namespace model

template <>
struct std::hash<model::ItemLocation> {
    std::size_t operator()(const model::ItemLocation& value) const { return value.hash(); }
};
