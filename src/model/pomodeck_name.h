#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/key_equivalent.h"

namespace model {

// What a file name in a listed folder means: an ordering prefix such as "01)" that sorts it and
// is left out of the title, a separator line ("-***" at the end), or a global shortcut carried in
// a marker such as "-*[cmd+opt+M]*" before the extension.
struct PomodeckName {
    // The name without its prefix and marker (the extension stays); empty for a separator.
    std::string title;
    // The whole name, unchanged: what the listing sorts by.
    std::string sortName;
    bool isSeparator = false;
    std::optional<KeyEquivalentSpec> hotkey;
    // The first three characters when they form an ordering prefix.
    std::optional<std::string> orderingPrefix;

    // A range of bytes of a name.
    struct Range {
        std::size_t location = 0;
        std::size_t length = 0;
        friend bool operator==(const Range&, const Range&) = default;
    };
    struct Marker {
        Range range; // from the start of "-*[" to the end of "]*"
        KeyEquivalentSpec keySpec;
    };

    static PomodeckName parse(std::string_view name);
    static std::optional<std::string> extractOrderingPrefix(std::string_view name);
    static std::optional<Marker> parseHotkeySuffix(std::string_view name);
    // The text between the marker's brackets: tokens joined by "+".
    static std::optional<KeyEquivalentSpec> parseKeySpec(std::string_view keySpec);

    friend bool operator==(const PomodeckName& a, const PomodeckName& b);
    std::size_t hash() const;
};

} // namespace model
