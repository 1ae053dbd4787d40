#include "platform/files/bookmark.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "platform/files/file_system_path.h"
#include "platform/text/path_text.h"

namespace platform {

namespace {

// Layout: magic "RVBK", version, flags, device (8 bytes), inode (8 bytes), path length (4 bytes),
// then the path's bytes. Integers are little-endian.
constexpr std::array<std::uint8_t, 4> magic{'R', 'V', 'B', 'K'};
constexpr std::uint8_t formatVersion = 1;
constexpr std::uint8_t directoryFlag = 1;
constexpr std::size_t headerSize = 4 + 1 + 1 + 8 + 8 + 4;
constexpr long fileReadCorruptFile = 259;

struct Record {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool isDirectory = false;
    std::string path;
};

void putInteger(std::vector<std::uint8_t>& out, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t getInteger(std::span<const std::uint8_t> bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value |= static_cast<std::uint64_t>(bytes[at + static_cast<std::size_t>(i)]) << (8 * i);
    return value;
}

std::optional<Record> parse(std::span<const std::uint8_t> data) {
    if (data.size() < headerSize || !std::equal(magic.begin(), magic.end(), data.begin()) ||
        data[4] != formatVersion || (data[5] & ~directoryFlag) != 0)
        return std::nullopt;
    Record record;
    record.isDirectory = (data[5] & directoryFlag) != 0;
    record.device = getInteger(data, 6, 8);
    record.inode = getInteger(data, 14, 8);
    auto length = getInteger(data, 22, 4);
    if (length != data.size() - headerSize || length == 0)
        return std::nullopt;
    record.path.assign(reinterpret_cast<const char*>(data.data() + headerSize), length);
    if (!record.path.starts_with("/") || record.path.find('\0') != std::string::npos)
        return std::nullopt;
    return record;
}

bool isSameFile(const struct stat& info, const Record& record) {
    return static_cast<std::uint64_t>(info.st_dev) == record.device &&
           static_cast<std::uint64_t>(info.st_ino) == record.inode;
}

ResolvedBookmark found(const std::string& path, const struct stat& info, bool isStale) {
    return {Url::fileURLWithPath(path, S_ISDIR(info.st_mode)), isStale};
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Looks through a folder for the recorded file; collects the subfolders it passes.
std::optional<std::string> searchFolder(const std::string& folder, const Record& record,
                                        std::vector<std::string>* subfolders) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir)
        return std::nullopt;
    int fd = dirfd(dir.get());
    while (auto* entry = readdir(dir.get())) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat info;
        if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        auto path = path::appendingPathComponent(folder, name);
        if (isSameFile(info, record))
            return path;
        if (subfolders && S_ISDIR(info.st_mode))
            subfolders->push_back(std::move(path));
    }
    return std::nullopt;
}

} // namespace

std::expected<std::vector<std::uint8_t>, Failure> makeBookmarkData(const Url& fileURL) {
    if (!fileURL.isFileURL())
        return std::unexpected(Failure::cocoa(fileReadCorruptFile, {}));
    auto path = fileSystemPath(fileURL);
    if (!path.starts_with("/"))
        return std::unexpected(Failure::cocoa(cocoa::fileReadNoSuchFile, {}));
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return std::unexpected(Failure::posix(errno, path));
    std::vector<std::uint8_t> out(magic.begin(), magic.end());
    out.push_back(formatVersion);
    out.push_back(S_ISDIR(info.st_mode) ? directoryFlag : 0);
    putInteger(out, static_cast<std::uint64_t>(info.st_dev), 8);
    putInteger(out, static_cast<std::uint64_t>(info.st_ino), 8);
    putInteger(out, path.size(), 4);
    out.insert(out.end(), path.begin(), path.end());
    return out;
}

std::expected<ResolvedBookmark, Failure> resolveBookmarkData(std::span<const std::uint8_t> data) {
    auto record = parse(data);
    if (!record)
        return std::unexpected(
            Failure::cocoa(fileReadCorruptFile,
                           "The file couldn’t be opened because it isn’t in the correct format."));

    struct stat atPath;
    bool pathExists = stat(record->path.c_str(), &atPath) == 0;
    if (pathExists && isSameFile(atPath, *record))
        return found(record->path, atPath, false);

    if (record->path != "/") {
        auto folder = path::deletingLastPathComponent(record->path);
        std::vector<std::string> subfolders;
        auto moved = searchFolder(folder, *record, &subfolders);
        for (std::size_t i = 0; !moved && i < subfolders.size(); ++i)
            moved = searchFolder(subfolders[i], *record, nullptr);
        struct stat info;
        if (moved && stat(moved->c_str(), &info) == 0)
            return found(*moved, info, true);
    }

    if (pathExists)
        return found(record->path, atPath, true);
    return std::unexpected(Failure::cocoa(cocoa::fileReadNoSuchFile, {}));
}

} // namespace platform
