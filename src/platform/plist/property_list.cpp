/*
 * Tells a property list's format from its first bytes and passes the input to the matching reader.
 * Reading whole and reading by entries both choose through formatOf, so they agree on what is
 * binary, XML or neither, and neither fails as corrupt without parsing. The string_view overloads
 * only view the bytes differently and call the span ones.
 */
#include "platform/plist/property_list.h"

#include <unicode/utf8.h>

#include "platform/plist/property_list_formats.h"

namespace platform {

// The pointer leads into the dictionary itself, so it holds only until the next insertion or
// erasure there.
const PlistValue* PlistValue::find(std::string_view key) const {
    auto* dictionary = asDictionary();
    if (!dictionary)
        return nullptr;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : &it->second;
}

namespace {

enum class Format { binary, xml, unknown };

Format formatOf(std::string_view text) {
    constexpr std::string_view binaryMagic = "bplist00";
    if (text.starts_with(binaryMagic))
        return Format::binary;
    // Skips a UTF-8 byte order mark in the local view only; the XML reader still gets it.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    // The first character after white space decides, so an empty or blank input is unknown.
    auto start = text.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && text[start] == '<')
        return Format::xml;
    return Format::unknown;
}

std::string_view asText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

} // namespace

std::expected<PlistValue, Failure> readPropertyList(std::span<const std::uint8_t> bytes) {
    switch (formatOf(asText(bytes))) {
    case Format::binary:
        return plist_detail::readBinary(bytes);
    case Format::xml:
        return plist_detail::readXml(asText(bytes));
    case Format::unknown:
        break;
    }
    return std::unexpected(plist_detail::readCorrupt());
}

std::expected<PlistEntries, Failure> readPropertyListEntries(std::span<const std::uint8_t> bytes) {
    switch (formatOf(asText(bytes))) {
    case Format::binary:
        return plist_detail::readBinaryEntries(bytes);
    case Format::xml:
        return plist_detail::readXmlEntries(asText(bytes));
    case Format::unknown:
        break;
    }
    return std::unexpected(plist_detail::readCorrupt());
}

std::expected<PlistEntries, Failure> readPropertyListEntries(std::string_view bytes) {
    return readPropertyListEntries(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

std::expected<PlistValue, Failure> readPropertyList(std::string_view bytes) {
    return readPropertyList(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

namespace plist_detail {

bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    // Must precede the loop, whose 32-bit length is right only for sizes up to INT32_MAX.
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    std::int32_t i = 0;
    while (i < length) {
        // Passes ASCII bytes without the full decoding step.
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

} // namespace plist_detail

} // namespace platform
