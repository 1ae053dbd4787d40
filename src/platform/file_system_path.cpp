/*
 * Turns a file URL into a path by cutting off everything around the path first and decoding the
 * escapes last.
 */
#include "platform/file_system_path.h"

namespace platform {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

std::string fileSystemPath(const Url& url) {
    if (!url.isFileURL())
        return {};
    std::string_view text = url.string();
    text.remove_prefix(5); // "file:"
    if (text.starts_with("//")) {
        auto slash = text.find('/', 2);
        text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    }
    // Must come before decoding, so that an escaped "%3F" stays in the name as "?".
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '?' || text[i] == '#') {
            text = text.substr(0, i);
            break;
        }
    }
    std::string path;
    path.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An incomplete or invalid escape, such as "%4" at the end or "%zz", is copied unchanged.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            path += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            path += text[i];
        }
    }
    while (path.size() > 1 && path.ends_with('/'))
        path.pop_back();
    return path;
}

} // namespace platform
