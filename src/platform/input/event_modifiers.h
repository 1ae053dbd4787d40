#pragma once

#include <cstdint>

namespace platform {

// The modifier bits of events and of menu key equivalents.
namespace event_modifier {
inline constexpr std::uint64_t shift = 1ull << 17;
inline constexpr std::uint64_t control = 1ull << 18;
inline constexpr std::uint64_t option = 1ull << 19;
inline constexpr std::uint64_t command = 1ull << 20;
// The four that key equivalents and alternates compare.
inline constexpr std::uint64_t keyEquivalentMask = shift | control | option | command;
} // namespace event_modifier

} // namespace platform
