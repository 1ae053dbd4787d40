/*
 * Reads another application's stored preferences; a failed read gives an empty dictionary, so a
 * caller cannot tell a missing file from an empty domain.
 */
#include "platform/defaults/application_domains.h"

#include "platform/files/file_contents.h"

namespace platform {

bool isPlainBundleIdentifier(std::string_view identifier) {
    if (identifier.empty() || identifier.front() == '.')
        return false;
    // Explicit ASCII ranges keep the locale out of the test; "/" is refused, so the identifier
    // stays one path component.
    for (char c : identifier) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

PlistValue::Dictionary ApplicationDomains::read(std::string_view bundleIdentifier) const {
    // An empty folder_ would make the path relative to the working directory.
    if (folder_.empty() || !isPlainBundleIdentifier(bundleIdentifier))
        return {};
    constexpr std::size_t maximumFileSize = 64u << 20;
    auto bytes = readSmallRegularFile(
        (folder_ / (std::string(bundleIdentifier) + ".plist")).string(), maximumFileSize);
    if (!bytes)
        return {};
    auto value = readPropertyList(*bytes);
    if (!value || !value->asDictionary())
        return {};
    return std::move(*value->asDictionary());
}

} // namespace platform
