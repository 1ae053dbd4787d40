/*
 * Reads a preference file whole and gives out its dictionary, once the characters of the
 * identifier have been checked. Nothing is cached, so each call sees the file as it is at that
 * moment.
 */
#include "platform/defaults/application_domains.h"

#include <fstream>
#include <iterator>

namespace platform {

bool isPlainBundleIdentifier(std::string_view identifier) {
    if (identifier.empty() || identifier.front() == '.')
        return false;
    for (char c : identifier) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        if (!plain)
            return false;
    }
    return true;
}

PlistValue::Dictionary ApplicationDomains::read(std::string_view bundleIdentifier) const {
    // With an empty folder the path would be relative to the working directory.
    if (folder_.empty() || !isPlainBundleIdentifier(bundleIdentifier))
        return {};
    std::ifstream in(folder_ / (std::string(bundleIdentifier) + ".plist"), std::ios::binary);
    if (!in)
        return {};
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    auto value = readPropertyList(bytes);
    if (!value || !value->asDictionary())
        return {};
    return std::move(*value->asDictionary());
}

} // namespace platform
