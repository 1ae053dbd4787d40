#pragma once

#include <chrono>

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

} // namespace platform
