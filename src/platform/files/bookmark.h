#pragma once

#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "platform/failure.h"
#include "platform/text/url.h"

// Bookmark data: a reference to a file that follows it when it is renamed or moved within its
// folder. Our own format: the file's path, device and inode.
namespace platform {

struct ResolvedBookmark {
    Url url;
    // The file was found somewhere other than the recorded path, or the recorded path now holds
    // a different file: new bookmark data should be made.
    bool isStale = false;
};

// Bookmark data of an existing file or folder.
std::expected<std::vector<std::uint8_t>, Failure> makeBookmarkData(const Url& fileURL);
// Finds the file again: at its recorded path when the same file is still there; else by its
// inode in the recorded folder or one of that folder's subfolders (stale); else whatever now
// exists at the recorded path (stale). Data that is not a bookmark fails.
std::expected<ResolvedBookmark, Failure> resolveBookmarkData(std::span<const std::uint8_t> data);

} // namespace platform
