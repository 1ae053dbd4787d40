// Reads arbitrary bytes as a property list, whole and entry by entry; whatever reads must write in
// both formats and read back equal (NaN equal to itself, dates in whole seconds through XML),
// unless XML cannot hold it.
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/plist/property_list.h"

namespace {

using platform::PlistValue;

// Seconds count from 2001-01-01T00:00:00Z, so year 1 lies 730,485 days of 86,400 seconds before
// zero.
constexpr double earliestXmlSecond = -63'113'904'000; // 0001-01-01T00:00:00Z
constexpr double latestXmlSecond = 252'423'993'599;   // 9999-12-31T23:59:59Z

bool xmlCanHold(const PlistValue::Date& date) {
    // Flooring comes first because dates go through XML in whole seconds: 252423993599.5 floors to
    // the latest second and passes, while half a second before the earliest floors out of range.
    // NaN fails both comparisons and so cannot be held.
    const double seconds = std::floor(date.sinceReferenceDate);
    return seconds >= earliestXmlSecond && seconds <= latestXmlSecond;
}

bool sameReal(double a, double b) {
    // Plain == would reject a NaN that came back as NaN. It takes 0.0 and -0.0 as equal, so a lost
    // sign of zero does not count.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

// Whether b is a read back through a format; wholeSeconds for XML.
bool same(const PlistValue& a, const PlistValue& b, bool wholeSeconds) {
    // The cases below dereference b's accessor for a's type, so the types must match before the
    // switch.
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case PlistValue::Type::real:
        return sameReal(*a.asReal(), *b.asReal());
    case PlistValue::Type::date: {
        const double seconds = a.asDate()->sinceReferenceDate;
        // Only a is floored, so b must already be whole and the order of the arguments matters:
        // -0.5 has to come back as -1, not 0.
        return sameReal(wholeSeconds ? std::floor(seconds) : seconds,
                        b.asDate()->sinceReferenceDate);
    }
    case PlistValue::Type::array: {
        const auto& x = *a.asArray();
        const auto& y = *b.asArray();
        if (x.size() != y.size())
            return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!same(x[i], y[i], wholeSeconds))
                return false;
        return true;
    }
    case PlistValue::Type::dictionary: {
        const auto& x = *a.asDictionary();
        const auto& y = *b.asDictionary();
        if (x.size() != y.size())
            return false;
        // Equal sizes let j advance with i without an end check of its own. The pairs must also
        // come in the same order in both dictionaries.
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !same(i->second, j->second, wholeSeconds))
                return false;
        return true;
    }
    default:
        return a == b;
    }
}

// Text without the characters that XML 1.0 cannot hold.
bool xmlCanHold(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a UTF-8 byte such as 0xEF would be negative without the cast and
        // pass for a control character.
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
            return false;
        if (text.substr(i).starts_with("\uFFFE") || text.substr(i).starts_with("\uFFFF"))
            return false;
    }
    return true;
}

bool xmlCanHold(const PlistValue& value) {
    if (auto* date = value.asDate())
        return xmlCanHold(*date);
    if (auto* text = value.asString())
        return xmlCanHold(*text);
    if (auto* array = value.asArray()) {
        for (const auto& element : *array)
            if (!xmlCanHold(element))
                return false;
    }
    if (auto* dictionary = value.asDictionary()) {
        for (const auto& [key, element] : *dictionary)
            if (!xmlCanHold(std::string_view(key)) || !xmlCanHold(element))
                return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = platform::readPropertyList(std::span(data, size));
    // Read entry by entry, a dictionary that reads whole gives the same, and leaves nothing out.
    auto entries = platform::readPropertyListEntries(std::span(data, size));
    if (value && value->asDictionary() &&
        (!entries || !entries->refusedKeys.empty() ||
         !same(*value, PlistValue::dictionary(entries->entries), false)))
        std::abort();
    if (!value)
        return 0;

    auto binary = platform::writeBinaryPropertyList(*value);
    if (!binary)
        std::abort();
    auto fromBinary = platform::readPropertyList(*binary);
    if (!fromBinary || !same(*value, *fromBinary, false))
        std::abort();

    auto xml = platform::writeXmlPropertyList(*value);
    if (!xml) {
        if (xmlCanHold(*value))
            std::abort();
        return 0;
    }
    auto fromXml = platform::readPropertyList(*xml);
    if (!fromXml || !same(*value, *fromXml, true))
        std::abort();
    return 0;
}
