/*
 * Runs one table of property list values through the two conversions, to boolean and to integer.
 * The results are independent of each other: "YES" is true yet gives 0, and 0.4 is true yet
 * truncates to 0, so neither can be derived from the other.
 */
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "platform/defaults/defaults_coercion.h"

using platform::PlistValue;

namespace {

// The ends of the integer range are where values too large or too small to hold must stop.
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();

// One value with both expected results; the text names the row when a check fails.
struct Case {
    const char* what;
    PlistValue value;
    bool asBool;
    std::int64_t asInteger;
};

// Reals lose their fraction toward zero, so -2.9 gives -2 where rounding down would give -3. 1e300
// has to be clamped before any cast, since C++ leaves converting an out-of-range real undefined.
// NaN has no integer value and gives 0, but it is not equal to zero and so counts as true.
TEST(DefaultsCoercion, ReadsEveryKindOfValueAsBooleanAndInteger) {
    // Words and numbers in text follow different rules. A word must be the whole text, so "yes
    // please" is false, while a number may have spaces before it and a tail after it, so "  -7
    // apples" gives -7.
    const std::vector<Case> cases = {
        {"true", PlistValue::boolean(true), true, 1},
        {"false", PlistValue::boolean(false), false, 0},
        {"zero", PlistValue::integer(0), false, 0},
        {"negative", PlistValue::integer(-3), true, -3},
        {"largest", PlistValue::integer(int64Max), true, int64Max},
        {"real truncates toward zero", PlistValue::real(-2.9), true, -2},
        {"small real", PlistValue::real(0.4), true, 0},
        {"real zero", PlistValue::real(0.0), false, 0},
        {"huge real", PlistValue::real(1e300), true, int64Max},
        {"huge negative real", PlistValue::real(-1e300), true, int64Min},
        {"NaN", PlistValue::real(std::nan("")), true, 0},
        {"YES", PlistValue::string("YES"), true, 0},
        {"yes", PlistValue::string("yes"), true, 0},
        {"True", PlistValue::string("True"), true, 0},
        {"TRUE", PlistValue::string("TRUE"), true, 0},
        {"yes with a tail", PlistValue::string("yes please"), false, 0},
        {"no", PlistValue::string("no"), false, 0},
        {"false", PlistValue::string("false"), false, 0},
        {"digits", PlistValue::string("42"), true, 42},
        {"leading integer", PlistValue::string("  -7 apples"), true, -7},
        {"plus sign", PlistValue::string("+5"), true, 5},
        {"zero text", PlistValue::string("0"), false, 0},
        {"zeros then text", PlistValue::string("00x"), false, 0},
        {"empty text", PlistValue::string(""), false, 0},
        {"overflowing text", PlistValue::string("99999999999999999999"), true, int64Max},
        {"underflowing text", PlistValue::string("-99999999999999999999"), true, int64Min},
        {"smallest text", PlistValue::string("-9223372036854775808"), true, int64Min},
        {"date", PlistValue::date({5}), false, 0},
        {"data", PlistValue::data({1}), false, 0},
        {"array", PlistValue::array({PlistValue::integer(1)}), false, 0},
        {"dictionary", PlistValue::dictionary({{"a", PlistValue::integer(1)}}), false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::defaultsBool(c.value), c.asBool) << c.what;
        EXPECT_EQ(platform::defaultsInteger(c.value), c.asInteger) << c.what;
    }
}

} // namespace
