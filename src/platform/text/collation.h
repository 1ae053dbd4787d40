#pragma once

#include <string>
#include <string_view>

// The Finder-like ordering of names: locale-aware, letter case ignored, runs of digits compared
// by their numeric value. A strict weak order, so names that compare the same keep their order
// in a stable sort. Each thread uses its own collator.
namespace platform::text {

enum class Ordering { ascending = -1, same = 0, descending = 1 };

Ordering localizedStandardCompare(std::string_view a, std::string_view b);

// A key whose byte order is the ordering above: computing it once per name makes sorting many
// names cheaper than comparing them pairwise.
std::string localizedStandardSortKey(std::string_view text);

} // namespace platform::text
