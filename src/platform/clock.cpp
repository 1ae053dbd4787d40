#include "platform/clock.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

using Ticks = WallTime::duration;
static_assert(Ticks::period::num == 1 && Ticks::period::den % 1'000'000 == 0);
constexpr Ticks::rep ticksPerMicrosecond = Ticks::period::den / 1'000'000;

} // namespace

std::optional<WallTime> wallTimeFromUnixMicroseconds(std::int64_t microseconds) {
    Ticks::rep ticks = 0;
    if (__builtin_mul_overflow(microseconds, ticksPerMicrosecond, &ticks))
        return std::nullopt;
    return WallTime(Ticks(ticks));
}

std::optional<WallTime> wallTimeFromUnixSeconds(double seconds) {
    // Both bounds are powers of two, so they are exact as doubles; the upper one is not a value
    // of the clock.
    constexpr double lowest = static_cast<double>(std::numeric_limits<Ticks::rep>::min());
    constexpr double beyond = -lowest;
    const double ticks = std::trunc(seconds * static_cast<double>(Ticks::period::den));
    if (!(ticks >= lowest && ticks < beyond))
        return std::nullopt;
    return WallTime(Ticks(static_cast<Ticks::rep>(ticks)));
}

} // namespace platform
