/*
 * Reads os-release files and picks the system's home page from them. operatingSystemHomePage loads
 * the first readable file, parseOsRelease splits it into lines and checks each key, and unquote
 * resolves the quoting of each value. A malformed line is dropped without affecting the others.
 */
#include "platform/session/os_release.h"

#include "platform/files/file_contents.h"
#include "platform/files/system_paths.h"
#include "platform/text/text.h"
#include "platform/text/url.h"

namespace platform {

namespace {

constexpr std::size_t maximumFileSize = 64 * 1024;

bool isKeyCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The value after "=": quoted parts and bare parts joined, as the shell reads them; none when a
// quote is left open.
std::optional<std::string> unquote(std::string_view value) {
    // Parts join without a gap: a"b c"'d' gives "ab cd".
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        char c = value[i];
        if (c == '"' || c == '\'') {
            std::size_t j = i + 1;
            bool closed = false;
            while (j < value.size()) {
                if (value[j] == c) {
                    closed = true;
                    break;
                }
                // In double quotes a backslash escapes only these four characters; before any
                // other, such as "n", it is kept along with that character. In single quotes it is
                // always literal.
                if (c == '"' && value[j] == '\\' && j + 1 < value.size()) {
                    char next = value[j + 1];
                    if (next == '"' || next == '\\' || next == '$' || next == '`') {
                        out += next;
                        j += 2;
                        continue;
                    }
                }
                out += value[j];
                ++j;
            }
            if (!closed)
                return std::nullopt;
            i = j + 1;
        } else if (c == '\\' && i + 1 < value.size()) {
            out += value[i + 1];
            i += 2;
        } else if (c == ' ' || c == '\t') {
            // Unquoted white space ends the value; anything after it is not part of it.
            break;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

} // namespace

std::map<std::string, std::string> parseOsRelease(std::string_view text) {
    std::map<std::string, std::string> fields;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        // The check for npos is essential: npos + 1 wraps to 0, so the last line would be read
        // again for ever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        if (line.empty() || line.front() == '#')
            continue;
        auto equals = line.find('=');
        if (equals == 0 || equals == std::string_view::npos)
            continue;
        auto key = line.substr(0, equals);
        bool valid = true;
        // A space before "=" makes the key invalid, so "KEY =x" is skipped.
        for (char c : key)
            valid = valid && isKeyCharacter(c);
        if (!valid)
            continue;
        auto value = unquote(line.substr(equals + 1));
        // An open quote drops just this line; an earlier value of the same key stays.
        if (!value)
            continue;
        fields[std::string(key)] = text::lossyUtf8(*value);
    }
    return fields;
}

std::optional<std::string> operatingSystemHomePage() {
    for (auto fixed : {"/etc/os-release", "/usr/lib/os-release"}) {
        auto contents = readSmallRegularFile(systemPath(fixed), maximumFileSize);
        if (!contents)
            continue;
        auto fields = parseOsRelease(*contents);
        auto it = fields.find("HOME_URL");
        // The first readable file decides: without the key there, the second file is not tried.
        if (it == fields.end())
            return std::nullopt;
        auto lowered = text::lower(it->second);
        bool web = (lowered.starts_with("http://") && lowered.size() > 7) ||
                   (lowered.starts_with("https://") && lowered.size() > 8);
        if (!web || !Url::parseStrict(it->second))
            return std::nullopt;
        return it->second;
    }
    return std::nullopt;
}

} // namespace platform
