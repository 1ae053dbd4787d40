#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// A URL as text: a file URL ("file:///path", percent-encoded, a trailing "/" for a folder) or
// any other absolute URL (such as "x-apple.systempreferences:com.apple.Foo"). Path text follows
// the platform's path-string semantics (see path_text.h).
class Url {
public:
    Url() = default;
    // A file URL for an absolute path. The directory hint is inferred from a trailing "/".
    static Url fileURLWithPath(std::string_view path);
    static Url fileURLWithPath(std::string_view path, bool isDirectory);
    // Parses absolute URL text; none when it has no scheme.
    static std::optional<Url> parse(std::string_view text);
    // Parses absolute URL text as written by a program: none unless it has a scheme and every
    // character is one that URLs allow (RFC 3986), a "%" only before two hexadecimal digits.
    static std::optional<Url> parseStrict(std::string_view text);

    const std::string& string() const { return text_; }
    std::string scheme() const;
    bool isFileURL() const;
    // The path without percent coding (for a file URL, the file-system path).
    std::string path() const;
    std::string lastPathComponent() const;
    Url appendingPathComponent(std::string_view component, bool isDirectory = false) const;
    bool hasDirectoryPath() const;

    friend bool operator==(const Url&, const Url&) = default;
    friend auto operator<=>(const Url&, const Url&) = default;

private:
    explicit Url(std::string text) : text_(std::move(text)) {}
    std::string text_;
};

} // namespace platform

template <>
struct std::hash<platform::Url> {
    std::size_t operator()(const platform::Url& url) const {
        return std::hash<std::string>()(url.string());
    }
};
