/*
 * Converts between seconds since 2001-01-01 and the fixed 20-character UTC date text. Both
 * directions go through a day count from 1970-01-01, computed with integer arithmetic alone and no
 * system time functions. Formatting splits the seconds into a day and a time of day, then turns
 * the day into a calendar date; parsing checks each field and reverses this. Both accept the years
 * 1 to 9999.
 */
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/plist/property_list_formats.h"

namespace platform::plist_detail {

namespace {

constexpr std::int64_t secondsPerDay = 86'400;
// 1970-01-01 to 2001-01-01.
constexpr std::int64_t referenceDaysSinceUnixEpoch = 11'323;

// Days since 1970-01-01 of a date in the proleptic Gregorian calendar.
constexpr std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day comes last.
    year -= month <= 2;
    // Rounds down for negative years too, which keeps yearOfEra within 0 to 399.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    // Five months from March on have 153 days, and the formula spreads them as 31, 30, 31, 30, 31.
    // For 1 April it gives (153 * 1 + 2) / 5 = 31, the length of March.
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146,097 days; 719,468 is the day count from 0000-03-01 to
    // 1970-01-01. For 2001-01-01 this is 5 * 146,097 + 306 - 719,468 = 11,323.
    return era * 146'097 + static_cast<std::int64_t>(dayOfEra) - 719'468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// The inverse of daysFromCivil(): day 11,323 gives era 5, day 306 of the era, month index 10 and
// so 2001-01-01.
constexpr Civil civilFromDays(std::int64_t days) {
    days += 719'468;
    const std::int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146'097);
    // Removes the leap days before dividing by 365. The last term matters on the final day of an
    // era: 146,096 - 100 + 4 - 1 gives year 399, where without it the result would be 400.
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2), month, day};
}

constexpr std::int64_t secondsSinceReference(std::int64_t year, unsigned month, unsigned day) {
    return (daysFromCivil(year, month, day) - referenceDaysSinceUnixEpoch) * secondsPerDay;
}

constexpr std::int64_t earliestSecond = secondsSinceReference(1, 1, 1);
constexpr std::int64_t latestSecond = secondsSinceReference(10'000, 1, 1) - 1;

bool isLeapYear(std::int64_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; parseIsoDate() tests it first.
unsigned daysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

// The caller must make sure that at + count lies within the text.
bool parseDigits(std::string_view text, std::size_t at, std::size_t count, unsigned& out) {
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        out = out * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return true;
}

} // namespace

std::optional<std::string> formatIsoDate(PlistValue::Date date) {
    // Rounding down, not toward zero, turns -0.5 into -1, which is 2000-12-31T23:59:59Z.
    const double seconds = std::floor(date.sinceReferenceDate);
    // Written as a negated range test so that NaN fails too. It must precede the cast, which is
    // undefined for a double that does not fit.
    if (!(seconds >= static_cast<double>(earliestSecond) &&
          seconds <= static_cast<double>(latestSecond)))
        return std::nullopt;
    const auto whole = static_cast<std::int64_t>(seconds);
    // Floor division, so that times before the reference date land on the right day.
    std::int64_t days = whole / secondsPerDay;
    // The remainder takes the sign of the dividend: -1 gives day 0 and second -1, corrected below
    // to day -1 and second 86,399.
    std::int64_t second = whole % secondsPerDay;
    if (second < 0) {
        second += secondsPerDay;
        --days;
    }
    const Civil civil = civilFromDays(days + referenceDaysSinceUnixEpoch);
    // Room for the widest values the format directives can produce.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(civil.year), civil.month, civil.day,
                  static_cast<long long>(second / 3600), static_cast<long long>(second / 60 % 60),
                  static_cast<long long>(second % 60));
    return std::string(buffer);
}

std::optional<PlistValue::Date> parseIsoDate(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    unsigned year, month, day, hour, minute, second;
    if (!parseDigits(text, 0, 4, year) || !parseDigits(text, 5, 2, month) ||
        !parseDigits(text, 8, 2, day) || !parseDigits(text, 11, 2, hour) ||
        !parseDigits(text, 14, 2, minute) || !parseDigits(text, 17, 2, second))
        return std::nullopt;
    // The order matters: the month is checked before daysInMonth() uses it. Hour 24 and a leap
    // second of 60 are refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const std::int64_t total =
        secondsSinceReference(year, month, day) + hour * 3600 + minute * 60 + second;
    return PlistValue::Date{static_cast<double>(total)};
}

} // namespace platform::plist_detail
