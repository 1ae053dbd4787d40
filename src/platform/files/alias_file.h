#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace platform {

// An alias file of our own: a small file that names another file. It starts with the magic line,
// then holds "target=" and the target's absolute path and, optionally, "bookmark=" and bookmark
// data, one per line. Bytes that would break a line ("%", control characters) are written as
// "%XX", so any path fits, including names that are not UTF-8.
struct AliasFile {
    std::string targetPath;
    std::optional<std::vector<std::uint8_t>> bookmark;

    friend bool operator==(const AliasFile&, const AliasFile&) = default;
};

inline constexpr std::string_view aliasFileMagic = "#pomodeck-revela-alias 1\n";
// Larger files are never alias files, so a folder listing opens only small regular files.
inline constexpr std::uintmax_t aliasFileMaximumSize = 16 * 1024;

// Whether a regular file of this size could be an alias file.
inline bool mayBeAliasFile(std::uintmax_t size) {
    return size >= aliasFileMagic.size() && size <= aliasFileMaximumSize;
}
// Whether the bytes start with the magic line.
inline bool hasAliasMagic(std::string_view head) {
    return head.starts_with(aliasFileMagic);
}

// Fails when the target path is not absolute or the result would be larger than the maximum.
std::expected<std::string, Failure> encodeAliasFile(const AliasFile& alias);
std::expected<AliasFile, Failure> decodeAliasFile(std::string_view bytes);

// Creates the file; never replaces an existing one. A partly written file is removed again.
std::expected<void, Failure> writeAliasFile(const std::string& path, const AliasFile& alias);
// Reads a regular file (a symbolic link is never an alias file).
std::expected<AliasFile, Failure> readAliasFile(const std::string& path);
// The path of the alias file's target: found through the bookmark data when there is any, else
// at the target path, which must exist (a path holding a NUL byte names no file). Nothing asks the
// user or mounts a volume: a target on a volume that is not there fails like a missing one.
std::expected<std::string, Failure> resolveAliasFile(const std::string& path);

} // namespace platform
