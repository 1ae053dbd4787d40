#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "platform/text/text.h"

// Equality and hashing helpers shared by the value types of the model and of the menus.
namespace model {

inline void hashCombine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

// Unicode text equality; an absent text equals only an absent text.
inline bool equalTexts(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || platform::text::equal(*a, *b);
}

// A presence marker, then the text's canonical hash.
inline void hashText(std::size_t& seed, const std::optional<std::string>& text) {
    hashCombine(seed, text ? 1 : 0);
    if (text)
        hashCombine(seed, platform::text::hash(*text));
}

} // namespace model
