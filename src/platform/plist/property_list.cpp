/*
 * Looks up dictionary entries, picks the reader for an input by its first bytes, and checks UTF-8
 * for the format code.
 */
#include "platform/plist/property_list.h"

#include <unicode/utf8.h>

#include "platform/plist/property_list_formats.h"

namespace platform {

// The map's transparent comparison lets the view be searched without building a string. The
// pointer refers into this value and lasts only as long as the entry does.
const PlistValue* PlistValue::find(std::string_view key) const {
    auto* dictionary = asDictionary();
    if (!dictionary)
        return nullptr;
    auto it = dictionary->find(key);
    return it == dictionary->end() ? nullptr : &it->second;
}

std::expected<PlistValue, Failure> readPropertyList(std::span<const std::uint8_t> bytes) {
    constexpr std::string_view binaryMagic = "bplist00";
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (text.starts_with(binaryMagic))
        return plist_detail::readBinary(bytes);
    // The mark and white space are skipped for this test alone; the XML reader gets the full text
    // and passes over them itself. Empty or blank input finds no start and fails as corrupt.
    std::string_view rest = text;
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    auto start = rest.find_first_not_of(" \t\r\n");
    if (start != std::string_view::npos && rest[start] == '<')
        return plist_detail::readXml(text);
    return std::unexpected(plist_detail::readCorrupt());
}

std::expected<PlistValue, Failure> readPropertyList(std::string_view bytes) {
    return readPropertyList(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

namespace plist_detail {

bool isValidUtf8(std::string_view text) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    std::int32_t i = 0;
    while (i < length) {
        // ASCII bytes are valid alone and skip the decoder.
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
