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
#include <sys/sysmacros.h>

#include "platform/files/file_system_path.h"
#include "platform/text/path_text.h"

namespace platform {

namespace {

// Layout: magic "RVBK", version, flags, device (8 bytes), inode (8 bytes), in version 2 the birth
// time (seconds, 8 bytes, and nanoseconds, 4 bytes; zero without the birth-time flag), path
// length (4 bytes), then the path's bytes. Integers are little-endian. Version 1, which has no
// birth time, is still read.
constexpr std::array<std::uint8_t, 4> magic{'R', 'V', 'B', 'K'};
constexpr std::uint8_t firstVersion = 1;
constexpr std::uint8_t formatVersion = 2;
constexpr std::uint8_t directoryFlag = 1;
constexpr std::uint8_t birthTimeFlag = 2;
constexpr std::size_t firstHeaderSize = 4 + 1 + 1 + 8 + 8 + 4;
constexpr std::size_t headerSize = firstHeaderSize + 8 + 4;
constexpr long fileReadCorruptFile = 259;

struct BirthTime {
    std::int64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    friend bool operator==(const BirthTime&, const BirthTime&) = default;
};

// What tells a file apart from the ones that had or will have its inode: the inode, and the
// birth time where the file system keeps one.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::optional<BirthTime> birth;
    bool isDirectory = false;
};

struct Record {
    Identity identity;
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
    if (data.size() < firstHeaderSize || !std::equal(magic.begin(), magic.end(), data.begin()))
        return std::nullopt;
    const std::uint8_t version = data[4];
    const std::uint8_t flags = data[5];
    const std::uint8_t knownFlags =
        version == firstVersion ? directoryFlag : directoryFlag | birthTimeFlag;
    const std::size_t size = version == firstVersion ? firstHeaderSize : headerSize;
    if ((version != firstVersion && version != formatVersion) || (flags & ~knownFlags) != 0 ||
        data.size() < size)
        return std::nullopt;
    Record record;
    record.identity.isDirectory = (flags & directoryFlag) != 0;
    record.identity.device = getInteger(data, 6, 8);
    record.identity.inode = getInteger(data, 14, 8);
    if (flags & birthTimeFlag) {
        BirthTime birth{static_cast<std::int64_t>(getInteger(data, 22, 8)),
                        static_cast<std::uint32_t>(getInteger(data, 30, 4))};
        if (birth.nanoseconds >= 1'000'000'000)
            return std::nullopt;
        record.identity.birth = birth;
    }
    auto length = getInteger(data, size - 4, 4);
    if (length != data.size() - size || length == 0)
        return std::nullopt;
    record.path.assign(reinterpret_cast<const char*>(data.data() + size), length);
    if (!record.path.starts_with("/") || record.path.find('\0') != std::string::npos)
        return std::nullopt;
    return record;
}

// The identity of a file; flags as statx takes them (AT_SYMLINK_NOFOLLOW or none).
std::optional<Identity> identityOf(int folder, const char* path, int flags) {
    struct statx info;
    if (statx(folder, path, flags, STATX_TYPE | STATX_INO | STATX_BTIME, &info) != 0)
        return std::nullopt;
    Identity identity;
    identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    identity.inode = info.stx_ino;
    identity.isDirectory = S_ISDIR(info.stx_mode);
    if (info.stx_mask & STATX_BTIME)
        identity.birth = BirthTime{info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
    return identity;
}

bool sameInode(const Identity& found, const Identity& recorded) {
    return found.device == recorded.device && found.inode == recorded.inode;
}

// The recorded file itself: the inode and, when one was recorded, the birth time. An inode alone
// may have been given to a new file after the recorded one was deleted; file times tick coarsely,
// so only a new file born within the same few milliseconds as the recorded one could pass for it.
bool isRecordedFile(const Identity& found, const Identity& recorded) {
    return sameInode(found, recorded) && (!recorded.birth || found.birth == recorded.birth);
}

ResolvedBookmark found(const std::string& path, const Identity& identity, bool isStale) {
    return {Url::fileURLWithPath(path, identity.isDirectory), isStale};
}

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

// Looks for a file that is no longer at its recorded path in the recorded folder and the folders
// directly in it, reading at most bookmarkSearchLimit entries of them in all.
class Search {
public:
    explicit Search(const Identity& recorded) : recorded_(recorded) {}

    std::optional<std::pair<std::string, Identity>> run(const std::string& folder) {
        std::vector<std::string> subfolders;
        auto hit = inFolder(folder, &subfolders);
        for (std::size_t i = 0; !hit && i < subfolders.size() && budget_ > 0; ++i)
            hit = inFolder(subfolders[i], nullptr);
        return hit;
    }

private:
    std::optional<std::pair<std::string, Identity>> inFolder(const std::string& folder,
                                                             std::vector<std::string>* subfolders) {
        std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
        if (!dir)
            return std::nullopt;
        const int fd = dirfd(dir.get());
        while (budget_ > 0) {
            auto* entry = readdir(dir.get());
            if (!entry)
                break;
            --budget_;
            std::string_view name = entry->d_name;
            if (name == "." || name == "..")
                continue;
            // The listing's inode numbers spare a look at every file that cannot be the one.
            if (entry->d_ino == recorded_.inode) {
                auto identity = identityOf(fd, entry->d_name, AT_SYMLINK_NOFOLLOW);
                if (identity && isRecordedFile(*identity, recorded_))
                    return std::pair{path::appendingPathComponent(folder, name), *identity};
            }
            if (!subfolders)
                continue;
            bool isFolder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                auto identity = identityOf(fd, entry->d_name, AT_SYMLINK_NOFOLLOW);
                isFolder = identity && identity->isDirectory;
            }
            if (isFolder)
                subfolders->push_back(path::appendingPathComponent(folder, name));
        }
        return std::nullopt;
    }

    const Identity& recorded_;
    std::size_t budget_ = bookmarkSearchLimit;
};

} // namespace

std::expected<std::vector<std::uint8_t>, Failure> makeBookmarkData(const Url& fileURL) {
    if (!fileURL.isFileURL())
        return std::unexpected(Failure::cocoa(fileReadCorruptFile, {}));
    auto path = fileSystemPath(fileURL);
    if (!path.starts_with("/"))
        return std::unexpected(Failure::cocoa(cocoa::fileReadNoSuchFile, {}));
    auto identity = identityOf(AT_FDCWD, path.c_str(), 0);
    if (!identity)
        return std::unexpected(Failure::posix(errno, path));
    std::vector<std::uint8_t> out(magic.begin(), magic.end());
    out.push_back(formatVersion);
    out.push_back((identity->isDirectory ? directoryFlag : 0) |
                  (identity->birth ? birthTimeFlag : 0));
    putInteger(out, identity->device, 8);
    putInteger(out, identity->inode, 8);
    auto birth = identity->birth.value_or(BirthTime{});
    putInteger(out, static_cast<std::uint64_t>(birth.seconds), 8);
    putInteger(out, birth.nanoseconds, 4);
    putInteger(out, path.size(), 4);
    out.insert(out.end(), path.begin(), path.end());
    return out;
}

std::optional<std::string> bookmarkRecordedPath(std::span<const std::uint8_t> data) {
    auto record = parse(data);
    if (!record)
        return std::nullopt;
    return std::move(record->path);
}

std::expected<ResolvedBookmark, Failure> resolveBookmarkData(std::span<const std::uint8_t> data) {
    auto record = parse(data);
    if (!record)
        return std::unexpected(
            Failure::cocoa(fileReadCorruptFile,
                           "The file couldn’t be opened because it isn’t in the correct format."));
    const Identity& recorded = record->identity;

    auto atPath = identityOf(AT_FDCWD, record->path.c_str(), 0);
    if (atPath && isRecordedFile(*atPath, recorded))
        // Data without a birth time is made again where the file system keeps one.
        return found(record->path, *atPath, !recorded.birth && atPath->birth);
    // Without a birth time an inode elsewhere may be anyone's: the recorded path comes first.
    if (atPath && !recorded.birth)
        return found(record->path, *atPath, true);

    if (record->path != "/") {
        if (auto moved = Search(recorded).run(path::deletingLastPathComponent(record->path)))
            return found(moved->first, moved->second, true);
    }

    if (atPath)
        return found(record->path, *atPath, true);
    return std::unexpected(Failure::cocoa(cocoa::fileReadNoSuchFile, {}));
}

} // namespace platform
