#pragma once

#include "platform/clock.h"

namespace platform::sim {

// A clock that moves only when the test says so. It starts at an arbitrary fixed point.
class SimClock : public Clock {
public:
    SteadyTime now() const override { return steady_; }
    WallTime wallNow() const override { return wall_; }
    void advance(std::chrono::steady_clock::duration by);
    void setWallTime(WallTime wall) { wall_ = wall; }

private:
    SteadyTime steady_{std::chrono::hours(1000)};
    WallTime wall_{std::chrono::sys_days{std::chrono::year{2026} / 1 / 1}};
};

} // namespace platform::sim
