/*
 * Turns an alias into bytes and back, stores it on disk and finds the file it points at. Writing
 * encodes first and touches the disk only when that succeeds; reading loads a bounded number of
 * bytes and hands them to the decoder. Resolving builds on reading, then tries the bookmark before
 * the stored path. Escaping keeps every value on one line, which the decoder relies on when it
 * splits at newlines. No state is kept between calls, and errors come back as Failure values.
 */
#include "platform/files/alias_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/bookmark.h"
#include "platform/files/file_system_path.h"
#include "platform/text/path_text.h"

namespace platform {

namespace {

constexpr std::string_view targetKey = "target=";
constexpr std::string_view bookmarkKey = "bookmark=";

// The argument completes a sentence, so pass a lowercase phrase without a full stop, such as "too
// large".
Failure corrupt(const std::string& what) {
    return Failure::cocoa(cocoa::fileReadUnknown, "The alias file is damaged: " + what + ".");
}

// "%" is included because it starts an escape; left bare, it would be misread by unescape. Bytes
// from 0x80 up pass unchanged, which needs the unsigned type: as a signed char they would be
// negative and fall below 0x20.
bool needsEscape(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || byte == '%';
}

void appendEscaped(std::string& out, std::string_view bytes) {
    static constexpr char hex[] = "0123456789ABCDEF";
    for (unsigned char byte : bytes) {
        if (needsEscape(byte)) {
            // The high four bits come first: a newline, 0x0A, gives hex[0] and hex[10], so "%0A".
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += static_cast<char>(byte);
        }
    }
}

// Reverses appendEscaped, and also accepts escapes that it would not write: "%41" gives 4 * 16 + 1
// = 65, "A". A cut-off or non-hexadecimal escape rejects the whole text.
std::optional<std::string> unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both digits must lie inside the text. For "%4" the size is 2, and 0 + 2 >= 2 stops
        // before the read past the end.
        if (i + 2 >= text.size())
            return std::nullopt;
        int high = path::hexValue(text[i + 1]);
        int low = path::hexValue(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

// Reads at most limit bytes of an open file.
std::expected<std::string, Failure> readUpTo(int fd, std::size_t limit, const std::string& path) {
    std::string bytes(limit, '\0');
    std::size_t filled = 0;
    // A read may return fewer bytes than asked for, so only a result of zero, the end of the file,
    // ends the loop early.
    while (filled < limit) {
        ssize_t got = ::read(fd, bytes.data() + filled, limit - filled);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(Failure::posix(errno, path));
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace

std::expected<std::string, Failure> encodeAliasFile(const AliasFile& alias) {
    if (!alias.targetPath.starts_with('/'))
        return std::unexpected(
            Failure::cocoa(cocoa::fileWriteUnknown, "An alias needs an absolute target path."));
    std::string out(aliasFileMagic);
    out += targetKey;
    appendEscaped(out, alias.targetPath);
    out += '\n';
    if (alias.bookmark) {
        out += bookmarkKey;
        appendEscaped(out, std::string_view(reinterpret_cast<const char*>(alias.bookmark->data()),
                                            alias.bookmark->size()));
        out += '\n';
    }
    // The limit applies to the escaped form, bookmark included, where one byte can take three
    // characters. Without this check a file could be written that decodeAliasFile refuses.
    if (out.size() > aliasFileMaximumSize)
        return std::unexpected(
            Failure::cocoa(cocoa::fileWriteUnknown, "The alias's target path is too long."));
    return out;
}

std::expected<AliasFile, Failure> decodeAliasFile(std::string_view bytes) {
    if (!hasAliasMagic(bytes))
        return std::unexpected(corrupt("no alias header"));
    if (bytes.size() > aliasFileMaximumSize)
        return std::unexpected(corrupt("too large"));
    bytes.remove_prefix(aliasFileMagic.size());
    std::optional<std::string> target;
    std::optional<std::vector<std::uint8_t>> bookmark;
    while (!bytes.empty()) {
        auto end = bytes.find('\n');
        // The encoder ends every line with a newline, so a missing one means that the file was cut
        // short or changed.
        if (end == std::string_view::npos)
            return std::unexpected(corrupt("an unfinished line"));
        auto line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        auto take = [&](std::string_view key) -> std::optional<std::string> {
            return line.starts_with(key) ? unescape(line.substr(key.size())) : std::nullopt;
        };
        // The !target test sends a second target line to the last branch, where it is refused;
        // bookmark lines work the same way. The two kinds may come in either order.
        if (line.starts_with(targetKey) && !target) {
            target = take(targetKey);
            if (!target)
                return std::unexpected(corrupt("a bad target line"));
        } else if (line.starts_with(bookmarkKey) && !bookmark) {
            auto data = take(bookmarkKey);
            if (!data)
                return std::unexpected(corrupt("a bad bookmark line"));
            // An empty value still sets the bookmark, to zero bytes, which differs from having no
            // bookmark line.
            bookmark.emplace(data->begin(), data->end());
        } else {
            return std::unexpected(corrupt("an unknown line"));
        }
    }
    if (!target || !target->starts_with('/'))
        return std::unexpected(corrupt("no absolute target path"));
    return AliasFile{std::move(*target), std::move(bookmark)};
}

std::expected<void, Failure> writeAliasFile(const std::string& path, const AliasFile& alias) {
    auto bytes = encodeAliasFile(alias);
    if (!bytes)
        return std::unexpected(bytes.error());
    // O_EXCL makes the call fail when the path exists, even as a dangling link. The unlink calls
    // below therefore clean up only after a file that this call created.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::unexpected(Failure::posix(errno, path));
    std::string_view rest = *bytes;
    while (!rest.empty()) {
        ssize_t put = ::write(fd, rest.data(), rest.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // The error is saved before close and unlink can change errno. A write that returns
            // zero sets no errno, so EIO stands in.
            int error = put < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(path.c_str());
            return std::unexpected(Failure::posix(error, path));
        }
        rest.remove_prefix(static_cast<std::size_t>(put));
    }
    // Some file systems report a failed write only at close, so success is not certain until it
    // returns zero.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(path.c_str());
        return std::unexpected(Failure::posix(error, path));
    }
    return {};
}

std::expected<AliasFile, Failure> readAliasFile(const std::string& path) {
    // O_NOFOLLOW refuses a link as the last component. O_NONBLOCK keeps the open from waiting for
    // a writer when the path is a named pipe, which the type check then rejects.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::unexpected(Failure::posix(errno, path));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::unexpected(corrupt("not a regular file"));
    }
    // The extra byte lets the decoder notice a file above the limit; reading exactly the limit
    // would hide the excess.
    auto bytes = readUpTo(fd, aliasFileMaximumSize + 1, path);
    ::close(fd);
    if (!bytes)
        return std::unexpected(bytes.error());
    return decodeAliasFile(*bytes);
}

std::expected<std::string, Failure> resolveAliasFile(const std::string& path) {
    auto alias = readAliasFile(path);
    if (!alias)
        return std::unexpected(alias.error());
    // The bookmark follows a target that was moved; the path is the fallback.
    if (alias->bookmark) {
        // A bookmark that fails to resolve is not an error here; control goes on to the stored
        // path. Staleness is ignored, and the alias file is not rewritten.
        if (auto found = resolveBookmarkData(*alias->bookmark)) {
            // The raw bytes: a name that is not UTF-8 stays percent-coded in the URL's path.
            return fileSystemPath(found->url);
        }
    }
    // The system calls would stop at a NUL byte and look at another file.
    if (alias->targetPath.find('\0') != std::string::npos)
        return std::unexpected(Failure::cocoa(cocoa::fileReadNoSuchFile, {}));
    struct stat info {};
    if (::stat(alias->targetPath.c_str(), &info) != 0)
        return std::unexpected(Failure::posix(errno, alias->targetPath));
    return alias->targetPath;
}

} // namespace platform
