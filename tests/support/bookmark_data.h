#pragma once

#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

// Bookmark data in the states that a file system reaches only by chance or that older versions
// wrote: a new file given the inode of a deleted one, data without a birth time. The offsets are
// those of the bookmark format.
namespace bookmark_data {

inline void putInteger(std::vector<std::uint8_t>& out, std::size_t at, std::uint64_t value,
                       int size) {
    for (int i = 0; i < size; ++i)
        out.at(at + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
}

inline struct stat statOf(const std::filesystem::path& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        throw std::runtime_error("stat failed: " + path.string());
    return info;
}

// The data with the inode of another file recorded in place of its own: what the data of a
// deleted file looks like once the file system has given its inode to that other file.
inline std::vector<std::uint8_t> withInodeOf(std::vector<std::uint8_t> data,
                                             const std::filesystem::path& other) {
    putInteger(data, 14, static_cast<std::uint64_t>(statOf(other).st_ino), 8);
    return data;
}

// Data of an existing file in the first format, which has no birth time.
inline std::vector<std::uint8_t> firstFormat(const std::filesystem::path& file) {
    auto info = statOf(file);
    const std::string path = file.string();
    std::vector<std::uint8_t> data{
        'R', 'V', 'B', 'K', 1, static_cast<std::uint8_t>(S_ISDIR(info.st_mode) ? 1 : 0)};
    data.resize(26 + path.size());
    putInteger(data, 6, static_cast<std::uint64_t>(info.st_dev), 8);
    putInteger(data, 14, static_cast<std::uint64_t>(info.st_ino), 8);
    putInteger(data, 22, path.size(), 4);
    std::copy(path.begin(), path.end(), data.begin() + 26);
    return data;
}

inline std::optional<std::pair<std::int64_t, std::uint32_t>>
birthTimeOf(const std::filesystem::path& path) {
    struct statx info;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info) != 0 ||
        (info.stx_mask & STATX_BTIME) == 0)
        return std::nullopt;
    return std::pair{info.stx_btime.tv_sec, info.stx_btime.tv_nsec};
}

// Whether the file system that holds the path keeps birth times.
inline bool keepsBirthTimes(const std::filesystem::path& path) {
    return birthTimeOf(path).has_value();
}

// Returns once a file made beside the given one is born later than it. File times tick coarsely
// (a few milliseconds): a file deleted and one made within the same tick would be born alike.
inline void waitForLaterBirths(const std::filesystem::path& file) {
    const auto born = birthTimeOf(file);
    if (!born)
        return;
    const auto probe = file.parent_path() / ".birth time probe";
    for (;;) {
        std::ofstream{probe};
        const auto probed = birthTimeOf(probe);
        std::filesystem::remove(probe);
        if (probed != born)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

} // namespace bookmark_data
