#pragma once

#include <cstdint>

namespace platform {

// The modifier bits of events and of menu key equivalents.
namespace event_modifier {
inline constexpr std::uint64_t capsLock = 1ull << 16;
inline constexpr std::uint64_t shift = 1ull << 17;
inline constexpr std::uint64_t control = 1ull << 18;
inline constexpr std::uint64_t option = 1ull << 19;
inline constexpr std::uint64_t command = 1ull << 20;
inline constexpr std::uint64_t numericPad = 1ull << 21;
inline constexpr std::uint64_t help = 1ull << 22;
inline constexpr std::uint64_t function = 1ull << 23;
// Bits 16 to 31, the modifiers whatever the device; the lower bits tell left and right keys
// apart and carry nothing the program reads.
inline constexpr std::uint64_t deviceIndependentMask = 0xffff0000ull;
// The four that key equivalents and alternates compare.
inline constexpr std::uint64_t keyEquivalentMask = shift | control | option | command;
} // namespace event_modifier

} // namespace platform
