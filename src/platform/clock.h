#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace platform {

using SteadyTime = std::chrono::steady_clock::time_point;
using WallTime = std::chrono::system_clock::time_point;

// The steady clock measures ages and intervals (caches, throttles, heartbeats); the wall clock
// is only for dates that are shown or stored. The simulated system advances both by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual SteadyTime now() const = 0;
    virtual WallTime wallNow() const = 0;
};

SteadyTime steadyNow();
WallTime wallNow();

// Dates read from outside (files, feeds, settings) as wall-clock times. The clock holds only the
// years from about 1677 to 2262: a date beyond them is none, never a wrapped-around one.
std::optional<WallTime> wallTimeFromUnixMicroseconds(std::int64_t microseconds);
std::optional<WallTime> wallTimeFromUnixSeconds(double seconds);

} // namespace platform
