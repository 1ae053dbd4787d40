#pragma once

#include <string>

#include "platform/clock.h"

namespace platform {

// The user's locale and time zone, asked at each use so that later changes count.
class LocaleSettings {
public:
    virtual ~LocaleSettings() = default;
    // An ICU locale identifier ("en_US").
    virtual std::string localeIdentifier() const = 0;
    // An Olson time-zone identifier ("Europe/Berlin").
    virtual std::string timeZoneIdentifier() const = 0;
};

// The process environment's locale (LC_ALL, LC_TIME, LANG, in that order; "C" and "POSIX" read
// as "en_US_POSIX") and the host's time zone (TZ, else the system's setting).
class EnvironmentLocaleSettings : public LocaleSettings {
public:
    std::string localeIdentifier() const override;
    std::string timeZoneIdentifier() const override;
};

} // namespace platform

namespace platform::text {

enum class DateStyle { none, shortStyle, medium, longStyle, full };

// A locale-aware date-and-time format: how much of the date and of the time it shows.
struct DateFormatStyle {
    DateStyle date = DateStyle::medium;
    DateStyle time = DateStyle::shortStyle;
};

// The date in the installed system's current locale and time zone.
std::string formatDate(WallTime date, DateFormatStyle style);

} // namespace platform::text
