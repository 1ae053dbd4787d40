/*
 * Keeps a URL as its encoded text and finds the parts afresh on each request, so there is no
 * parsed state to keep in step. The scheme's length is found first, the range of the path follows
 * from it, and the path accessors and appending work on that range. File URLs are built by making
 * the path absolute and then encoding it. Whether a URL names a folder is read from its trailing
 * slash alone, not from the disk.
 */
#include "platform/text/url.h"

#include <filesystem>
#include <system_error>

#include "platform/text/path_text.h"

namespace platform {

namespace {

bool isSchemeCharacter(char c, bool first) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Length of the scheme before ":", or 0 when the text has none.
std::size_t schemeLength(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ':')
            return i;
        // A character that no scheme may hold ends the search, so the colon in "a/b:c" is not
        // taken for the end of a scheme.
        if (!isSchemeCharacter(text[i], i == 0))
            return 0;
    }
    return 0;
}

// Where the encoded path part is: after the scheme and any authority, before a query or
// fragment. Empty for an opaque URL such as "mailto:x".
struct PathRange {
    std::size_t begin = 0;
    std::size_t length = 0;
};

PathRange encodedPathRange(std::string_view text) {
    auto scheme = schemeLength(text);
    if (scheme == 0)
        return {text.size(), 0};
    std::size_t begin = scheme + 1;
    if (text.substr(begin).starts_with("//")) {
        auto slash = text.find_first_of("/?#", begin + 2);
        begin = slash == std::string_view::npos ? text.size() : slash;
    } else if (!text.substr(begin).starts_with("/")) {
        return {text.size(), 0};
    }
    auto end = text.find_first_of("?#", begin);
    if (end == std::string_view::npos)
        end = text.size();
    return {begin, end - begin};
}

std::string_view encodedPath(std::string_view text) {
    auto range = encodedPathRange(text);
    return text.substr(range.begin, range.length);
}

std::string absolutePath(std::string_view path) {
    if (path.starts_with("/"))
        return std::string(path);
    std::error_code error;
    auto cwd = std::filesystem::current_path(error);
    if (error || cwd.empty())
        cwd = "/";
    // An empty path appends a trailing separator: the working folder itself.
    return (cwd / std::filesystem::path(path)).string();
}

} // namespace

Url Url::fileURLWithPath(std::string_view path) {
    auto absolute = absolutePath(path);
    // The slash is looked for after the path was made absolute, so an empty path, which yields the
    // working folder, counts as a folder.
    return fileURLWithPath(absolute, absolute.ends_with("/"));
}

Url Url::fileURLWithPath(std::string_view path, bool isDirectory) {
    auto absolute = absolutePath(path);
    // The flag only adds a slash; passing false does not remove one that the path already has.
    if (isDirectory && !absolute.ends_with("/"))
        absolute.push_back('/');
    return Url("file://" + path::addingPercentEncoding(absolute));
}

std::optional<Url> Url::parse(std::string_view text) {
    if (schemeLength(text) == 0)
        return std::nullopt;
    return Url(std::string(text));
}

std::optional<Url> Url::parseStrict(std::string_view text) {
    static constexpr std::string_view allowed = "-._~:/?#[]@!$&'()*+,;=";
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '%') {
            if (i + 2 >= text.size() || path::hexValue(text[i + 1]) < 0 ||
                path::hexValue(text[i + 2]) < 0)
                return std::nullopt;
            // The two digits are not skipped: the next rounds test them again and accept them as
            // plain characters.
            continue;
        }
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!plain && allowed.find(static_cast<char>(c)) == std::string_view::npos)
            return std::nullopt;
    }
    return parse(text);
}

std::string Url::scheme() const {
    return text_.substr(0, schemeLength(text_));
}

bool Url::isFileURL() const {
    auto length = schemeLength(text_);
    if (length != 4)
        return false;
    // Setting bit 0x20 lower-cases ASCII letters, so "FILE" matches too. No other scheme character
    // maps onto these four letters.
    for (std::size_t i = 0; i < 4; ++i)
        if ((text_[i] | 0x20) != "file"[i])
            return false;
    return true;
}

std::string Url::path() const {
    auto encoded = encodedPath(text_);
    auto decoded = path::removingPercentEncoding(encoded);
    // A path that does not decode to UTF-8 is handed back in its encoded form rather than as an
    // empty one.
    return decoded ? *decoded : std::string(encoded);
}

std::string Url::lastPathComponent() const {
    return path::lastPathComponent(path());
}

Url Url::appendingPathComponent(std::string_view component, bool isDirectory) const {
    auto range = encodedPathRange(text_);
    auto end = range.begin + range.length;
    std::string text = text_.substr(0, end);
    if (!text.ends_with("/"))
        text.push_back('/');
    // The separator is already in place, so leading slashes would produce an empty component.
    while (component.starts_with("/"))
        component.remove_prefix(1);
    text += path::addingPercentEncoding(component);
    if (isDirectory && !text.ends_with("/"))
        text.push_back('/');
    text += text_.substr(end);
    return Url(std::move(text));
}

bool Url::hasDirectoryPath() const {
    // The encoded text is tested, so a final "%2F" does not count as a separator.
    return encodedPath(text_).ends_with("/");
}

} // namespace platform
