/*
 * Reads the user's locale and time zone from the environment and the host, and formats dates with
 * them through ICU. formatDate builds its formatter anew on each call from the installed system's
 * LocaleSettings, so nothing is cached here. It aborts if no system is installed or the system
 * lacks that facility.
 */
#include "platform/text/date_format.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/system.h"

namespace platform {

namespace {

// "de_DE.UTF-8@euro" → "de_DE"; empty for an unset or empty variable.
std::string localeFromVariable(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value)
        return {};
    std::string text(value);
    // Cuts at whichever mark comes first, and keeps the whole text if there is none. "C.UTF-8"
    // becomes "C" and so matches the test below.
    text = text.substr(0, text.find_first_of(".@"));
    if (text == "C" || text == "POSIX")
        return "en_US_POSIX";
    return text;
}

} // namespace

std::string EnvironmentLocaleSettings::localeIdentifier() const {
    // The first usable variable wins: with LC_ALL empty, LC_TIME "de_DE" and LANG "en_US", the
    // result is "de_DE".
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"})
        if (auto locale = localeFromVariable(name); !locale.empty())
            return locale;
    return "en_US_POSIX";
}

std::string EnvironmentLocaleSettings::timeZoneIdentifier() const {
    // Asks the host itself instead of taking ICU's default zone, which a program can override.
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    if (!zone)
        return "UTC";
    icu::UnicodeString id;
    zone->getID(id);
    std::string text;
    id.toUTF8String(text);
    return text.empty() ? "UTC" : text;
}

} // namespace platform

namespace platform::text {

namespace {

icu::DateFormat::EStyle icuStyle(DateStyle style) {
    switch (style) {
    case DateStyle::none:
        return icu::DateFormat::kNone;
    case DateStyle::shortStyle:
        return icu::DateFormat::kShort;
    case DateStyle::medium:
        return icu::DateFormat::kMedium;
    case DateStyle::longStyle:
        return icu::DateFormat::kLong;
    case DateStyle::full:
        return icu::DateFormat::kFull;
    }
    // Reached only by a value that is none of the enumerators.
    return icu::DateFormat::kNone;
}

} // namespace

std::string formatDate(WallTime date, DateFormatStyle style) {
    auto& settings = facility<LocaleSettings>();
    icu::Locale locale(settings.localeIdentifier().c_str());
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icuStyle(style.date), icuStyle(style.time), locale));
    if (!format)
        return {};
    auto zone = icu::UnicodeString::fromUTF8(settings.timeZoneIdentifier());
    // The formatter takes ownership of the zone, so it must not be deleted here. ICU answers an
    // unknown identifier with a zone that behaves as GMT.
    format->adoptTimeZone(icu::TimeZone::createTimeZone(zone));
    // UDate counts milliseconds, so finer parts are cut: 1.9996 seconds becomes 1999.
    auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(static_cast<UDate>(milliseconds), text);
    std::string result;
    text.toUTF8String(result);
    return result;
}

} // namespace platform::text
