#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/text/url.h"

// Bookmark data: a reference to a file that follows it when it is renamed or moved within its
// folder. Our own format: the file's path, device, inode and, where the file system keeps one, its
// birth time, which tells the file apart from a later one given the same inode.
namespace platform {

// The most directory entries that one resolution reads while looking for a file that is no
// longer at its recorded path.
inline constexpr std::size_t bookmarkSearchLimit = 4096;

struct ResolvedBookmark {
    Url url;
    // The file was found somewhere other than the recorded path, or the recorded path now holds
    // a different file: new bookmark data should be made.
    bool isStale = false;
};

// Bookmark data of an existing file or folder.
std::expected<std::vector<std::uint8_t>, Failure> makeBookmarkData(const Url& fileURL);
// Finds the file again: at its recorded path when the same file is still there; else, by its
// inode and birth time, in the recorded folder or one of the folders directly in it (moved or
// renamed: stale); else whatever now exists at the recorded path (stale); else it fails, and
// resolves again once a file is back at the path. Data without a birth time (older data, or a file
// system that keeps none) takes whatever is at the recorded path first and follows an inode
// elsewhere only when nothing is there; such data of a file that now has a birth time is stale.
// The search reads at most bookmarkSearchLimit entries. Data that is not a bookmark fails.
std::expected<ResolvedBookmark, Failure> resolveBookmarkData(std::span<const std::uint8_t> data);
// The path that bookmark data records, without looking at the file system; none for data that is
// not a bookmark.
std::optional<std::string> bookmarkRecordedPath(std::span<const std::uint8_t> data);

} // namespace platform
