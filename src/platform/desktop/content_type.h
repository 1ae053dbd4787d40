#pragma once

#include <string>
#include <string_view>

namespace platform {

// A kind of content: a uniform type identifier, the MIME type under which such data travels on
// this desktop (empty when it never travels), and whether the system made it up for a tag that
// no declared type names.
struct ContentType {
    std::string identifier;
    std::string mimeType;
    bool isDynamic = false;

    // A type the application declares itself. Its MIME type is "application/x-" followed by the
    // identifier in lower case; the resources declare it to the desktop.
    static ContentType exportedType(std::string_view identifier);
    // Any URL: a list of URLs in the text/uri-list form.
    static const ContentType& url();

    friend bool operator==(const ContentType&, const ContentType&) = default;
};

} // namespace platform
