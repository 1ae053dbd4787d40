/*
 * Converts stored values to Booleans and integers by testing one type after another, with a shared
 * parser for numbers in text. No input is an error: what cannot be converted gives false or 0. The
 * two readings can disagree, as a real of 0.5 is true but becomes 0.
 */
#include "platform/defaults/defaults_coercion.h"

#include <cmath>
#include <limits>

namespace platform {

namespace {

// The second text must already be lower case, as only the first is folded.
bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i])
            return false;
    }
    return true;
}

std::int64_t truncated(double real) {
    // This limit is exact as a double while the largest 64-bit integer is not, hence the test with
    // >=. Casting a value outside the range would be undefined.
    constexpr double limit = 9'223'372'036'854'775'808.0; // 2^63
    if (std::isnan(real))
        return 0;
    if (real >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (real <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(real);
}

} // namespace

std::int64_t leadingInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' ||
                               text[i] == '\r' || text[i] == '\v' || text[i] == '\f'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    // Accumulate toward the negative end, which holds one more value.
    constexpr std::int64_t lowest = std::numeric_limits<std::int64_t>::min();
    std::int64_t value = 0;
    bool overflow = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Tests before multiplying, so nothing overflows. From -922337203685477580, a digit 8
        // still fits and gives the lowest value; a digit 9 makes the bound -922337203685477579 and
        // stops the loop.
        if (value < (lowest + digit) / 10) {
            overflow = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (overflow)
        return negative ? lowest : std::numeric_limits<std::int64_t>::max();
    if (negative)
        return value;
    // The lowest value has no positive counterpart, so 9223372036854775808 without a minus is held
    // at the maximum.
    return value == lowest ? std::numeric_limits<std::int64_t>::max() : -value;
}

bool defaultsBool(const PlistValue& value) {
    if (auto* flag = value.asBoolean())
        return *flag;
    if (auto* integer = value.asInteger())
        return *integer != 0;
    if (auto* real = value.asReal())
        return *real != 0;
    // White space is skipped only for the number: " 7" is true, but " yes" is false.
    if (auto* text = value.asString())
        return equalsIgnoringAsciiCase(*text, "yes") || equalsIgnoringAsciiCase(*text, "true") ||
               leadingInteger(*text) != 0;
    return false;
}

std::int64_t defaultsInteger(const PlistValue& value) {
    if (auto* integer = value.asInteger())
        return *integer;
    if (auto* real = value.asReal())
        return truncated(*real);
    if (auto* flag = value.asBoolean())
        return *flag ? 1 : 0;
    if (auto* text = value.asString())
        return leadingInteger(*text);
    return 0;
}

} // namespace platform
