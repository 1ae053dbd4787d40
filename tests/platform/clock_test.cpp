/*
 * Runs tables of Unix times through the conversions from seconds and from microseconds, and
 * expects a time for values the wall clock can hold and no value for those it cannot. Both signs
 * are covered, because times before 1970 are valid too.
 */
#include <gtest/gtest.h>
#include <limits>

#include "platform/clock.h"

using platform::WallTime;
using platform::wallTimeFromUnixMicroseconds;
using platform::wallTimeFromUnixSeconds;

namespace {

TEST(OutsideDates, SecondsBeyondTheClocksRangeAreNone) {
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        double seconds;
        std::optional<WallTime> time;
    };
    // The whole seconds next to each end are tried on both sides. Infinities and NaN must give
    // none as well; NaN compares false with every bound, so a check has to be written with it in
    // mind.
    const std::vector<Case> cases{
        {0, WallTime{}},
        {1.5, WallTime{std::chrono::milliseconds(1500)}},
        {-1.5, WallTime{std::chrono::milliseconds(-1500)}},
        // The clock ends 9223372036.85 seconds either side of 1970.
        {9223372036.0, WallTime{std::chrono::seconds(9223372036)}},
        {9223372037.0, std::nullopt},
        {-9223372036.0, WallTime{std::chrono::seconds(-9223372036)}},
        {-9223372037.0, std::nullopt},
        {64.7e9, std::nullopt},
        {-31.6e9, std::nullopt},
        {1e300, std::nullopt},
        {infinity, std::nullopt},
        {-infinity, std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wallTimeFromUnixSeconds(c.seconds), c.time) << c.seconds;
}

TEST(OutsideDates, MicrosecondsBeyondTheClocksRangeAreNone) {
    // A microsecond is 1,000 of the clock's nanoseconds. 9223372036854775 microseconds still fit
    // in 64 bits, but one more would need 9223372036854776000 nanoseconds, above the maximum of
    // 9223372036854775807. Division truncates toward zero, so the lower end mirrors this.
    constexpr auto most = std::numeric_limits<std::int64_t>::max();
    constexpr auto least = std::numeric_limits<std::int64_t>::min();
    const std::vector<std::pair<std::int64_t, std::optional<WallTime>>> cases{
        {0, WallTime{}},
        {-1, WallTime{std::chrono::microseconds(-1)}},
        {most / 1000, WallTime{std::chrono::microseconds(most / 1000)}},
        {most / 1000 + 1, std::nullopt},
        {least / 1000, WallTime{std::chrono::microseconds(least / 1000)}},
        {least / 1000 - 1, std::nullopt},
        {most, std::nullopt},
        {least, std::nullopt},
    };
    for (const auto& [microseconds, time] : cases)
        EXPECT_EQ(wallTimeFromUnixMicroseconds(microseconds), time) << microseconds;
}

} // namespace
