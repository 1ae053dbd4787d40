/*
 * Takes paths apart, joins them and percent-codes them purely as text, without looking at the
 * disk. The functions that split a path first strip its trailing slashes, so "/tmp/" and "/tmp"
 * give the same answer, then cut at the last slash left. The extension functions search only the
 * last component, so a dot in a folder's name is not mistaken for an extension. Percent coding
 * works on bytes, and decoding restores what encoding wrote if that was valid UTF-8.
 */
#include "platform/text/path_text.h"

#include "platform/text/text.h"

namespace platform::path {

namespace {

// The path without trailing "/" characters; the root stays "/".
std::string_view trimmedTrailingSlashes(std::string_view path) {
    // The size test protects the root: "//" shrinks to "/", and an empty path stays empty.
    while (path.size() > 1 && path.back() == '/')
        path.remove_suffix(1);
    return path;
}

std::string collapsedSlashes(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        if (c == '/' && !out.empty() && out.back() == '/')
            continue;
        out.push_back(c);
    }
    // Runs are already single here, so one removal is enough: "/tmp//a/" has become "/tmp/a/" and
    // ends as "/tmp/a".
    if (out.size() > 1 && out.back() == '/')
        out.pop_back();
    return out;
}

// Where the extension's dot is in the last component, or npos.
std::size_t extensionDot(std::string_view component) {
    if (component.empty() || component.back() == '.' || component == "/")
        return std::string_view::npos;
    // The last dot decides: "a.tar.gz" gives 5, hence the extension "gz".
    auto dot = component.rfind('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::string_view::npos;
    return dot;
}

bool isAllowedInPath(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // "%", "?" and "#" are left out, so a name holding them cannot be read as an escape, a query
    // or a fragment.
    return std::string_view("-._~!$&'()*+,;=:@/").find(static_cast<char>(c)) !=
           std::string_view::npos;
}

} // namespace

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string lastPathComponent(std::string_view path) {
    path = trimmedTrailingSlashes(path);
    if (path == "/")
        return "/";
    auto slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string appendingPathComponent(std::string_view path, std::string_view component) {
    // Joining onto an empty path would put a slash in front and turn "a" into the absolute "/a".
    if (path.empty())
        return collapsedSlashes(component);
    std::string joined(path);
    if (!component.empty()) {
        joined.push_back('/');
        joined.append(component);
    }
    return collapsedSlashes(joined);
}

std::string deletingLastPathComponent(std::string_view path) {
    path = trimmedTrailingSlashes(path);
    if (path == "/")
        return "/";
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return {};
    if (slash == 0)
        return "/";
    // The cut can leave part of a run behind: "/a//b" is cut to "/a/", which becomes "/a".
    return collapsedSlashes(path.substr(0, slash));
}

std::string pathExtension(std::string_view path) {
    auto component = lastPathComponent(path);
    auto dot = extensionDot(component);
    return dot == std::string_view::npos ? std::string() : component.substr(dot + 1);
}

std::string deletingPathExtension(std::string_view path) {
    auto trimmed = trimmedTrailingSlashes(path);
    auto component = lastPathComponent(trimmed);
    auto dot = extensionDot(component);
    if (dot == std::string_view::npos)
        return std::string(trimmed);
    // The component is the tail of the trimmed path, so its dot is counted from the end: for
    // "/tmp/a.tiff", 11 - (6 - 1) keeps 6 characters, "/tmp/a".
    return std::string(trimmed.substr(0, trimmed.size() - (component.size() - dot)));
}

std::string addingPercentEncoding(std::string_view path) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (char c : path) {
        // A plain char may be negative for non-ASCII bytes, which would index outside the digits
        // below.
        auto byte = static_cast<unsigned char>(c);
        if (isAllowedInPath(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            out.push_back(digits[byte >> 4]);
            out.push_back(digits[byte & 0x0f]);
        }
    }
    return out;
}

std::optional<std::string> removingPercentEncoding(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = hexValue(text[i + 1]);
        int low = hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    // Checked only once everything is decoded, because one character can span several sequences,
    // as in "%C3%A9".
    if (!text::isValidUtf8(out))
        return std::nullopt;
    return out;
}

} // namespace platform::path
