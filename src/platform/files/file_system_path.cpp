/*
 * Turns file URLs into raw paths in two steps: encodedFilePath cuts out the path part, and
 * percentDecodedBytes decodes it. The order matters, since an encoded "?" or "#" belongs to a name
 * and must not end the path.
 */
#include "platform/files/file_system_path.h"

#include <algorithm>

#include "platform/text/path_text.h"

namespace platform {

// Needs i < text.size(). It moves i by 3 for an escape and by 1 otherwise; "%41" gives 4 * 16 + 1
// = 65, and an incomplete "%4" passes through.
unsigned char nextPercentDecodedByte(std::string_view text, std::size_t& i) {
    if (text[i] == '%' && i + 2 < text.size() && path::hexValue(text[i + 1]) >= 0 &&
        path::hexValue(text[i + 2]) >= 0) {
        auto byte = static_cast<unsigned char>(path::hexValue(text[i + 1]) * 16 +
                                               path::hexValue(text[i + 2]));
        i += 3;
        return byte;
    }
    return static_cast<unsigned char>(text[i++]);
}

std::string percentDecodedBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();)
        out += static_cast<char>(nextPercentDecodedByte(text, i));
    return out;
}

std::string_view encodedFilePath(const Url& url) {
    if (!url.isFileURL())
        return {};
    std::string_view text = url.string();
    text.remove_prefix(5); // "file:"
    // "//host/tmp/a" becomes "/tmp/a", and "///tmp/a", with an empty host, does too.
    if (text.starts_with("//")) {
        auto slash = text.find('/', 2);
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    // Two searches for one byte each are quicker than one for either byte.
    return text.substr(0, std::min(text.find('?'), text.find('#')));
}

std::string fileSystemPath(const Url& url) {
    auto path = percentDecodedBytes(encodedFilePath(url));
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

} // namespace platform
