#pragma once

// Shared by the property-list readers and writers; not for use outside them.

#include <optional>
#include <string>
#include <string_view>

#include "platform/plist/property_list.h"

namespace platform::plist_detail {

std::expected<PlistValue, Failure> readBinary(std::span<const std::uint8_t> bytes);
std::expected<PlistValue, Failure> readXml(std::string_view text);
std::expected<PlistEntries, Failure> readBinaryEntries(std::span<const std::uint8_t> bytes);
std::expected<PlistEntries, Failure> readXmlEntries(std::string_view text);

inline Failure readCorrupt() {
    return Failure::cocoa(cocoa::propertyListReadCorrupt, "");
}
inline Failure writeInvalid() {
    return Failure::cocoa(cocoa::propertyListWriteInvalid, "");
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// Dates as the XML format writes them: "YYYY-MM-DDTHH:MM:SSZ", UTC. Formatting rounds down to
// the whole second and gives nothing for a date outside the years 1 to 9999.
std::optional<std::string> formatIsoDate(PlistValue::Date date);
std::optional<PlistValue::Date> parseIsoDate(std::string_view text);

} // namespace platform::plist_detail
