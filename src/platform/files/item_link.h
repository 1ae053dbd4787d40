#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/failure.h"

// A symbolic link to an item, the form the items folder keeps its entries in: a file manager
// opens it as the item itself. Its bookmark data, which follows the item when it moves, is kept
// in a user extended attribute of the folder that holds the link (Linux keeps no user attributes
// on a link), named for the link's inode, so the link may be renamed within its folder. The data
// applies only while the link still names the path it records, so a link given another target,
// or a later link given the same inode, never takes it up. Where the folder cannot keep the
// attribute, the link alone is written and followed.
namespace platform {

// Creates the link to the absolute target path; never replaces an existing file. The bookmark
// data is kept when the file system allows; the result tells only whether the link was made.
std::expected<void, Failure> writeItemLink(const std::string& linkPath,
                                           const std::string& targetPath,
                                           std::span<const std::uint8_t> bookmark);
// The bookmark data kept for the link at the path; none for a plain link or any other file.
std::optional<std::vector<std::uint8_t>> itemLinkBookmark(const std::string& linkPath);
// The path of the item that the link leads to: found through the bookmark data when it resolves,
// else the link's own target, which must exist.
std::expected<std::string, Failure> resolveItemLink(const std::string& linkPath,
                                                    std::span<const std::uint8_t> bookmark);

} // namespace platform
