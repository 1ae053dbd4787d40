/*
 * Writes, reads and follows links whose bookmark data sits in an attribute of their folder.
 * writeItemLink makes the link first, because the attribute's name needs the inode that the link
 * then has. itemLinkBookmark finds the attribute by the same inode and checks it against the
 * link's text before handing it out. resolveItemLink takes such data from its caller and falls
 * back to the link's text when the data leads nowhere.
 */
#include "platform/files/item_link.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <unordered_set>

#include "platform/files/bookmark.h"
#include "platform/files/file_system_path.h"

namespace platform {

namespace {

// Marks the attributes that belong to these links; forgetRemovedLinks leaves names without it
// alone. Linux lets ordinary programs set attributes on a folder under "user.".
constexpr std::string_view attributePrefix = "user.pomodeck-revela.link.";

// "/a/b" gives "/a", "/b" gives "/" and a bare "b" gives ".".
std::string folderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string attributeName(ino_t inode) {
    return std::string(attributePrefix) + std::to_string(inode);
}

std::optional<std::string> linkText(const std::string& path) {
    std::string text(256, '\0');
    while (true) {
        ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length < 0)
            return std::nullopt;
        // readlink cuts a long text without saying so, so a full buffer may hold only part of it.
        // The buffer then doubles, from 256 to 512 and so on, until there is room to spare.
        if (static_cast<std::size_t>(length) < text.size()) {
            text.resize(static_cast<std::size_t>(length));
            return text;
        }
        text.resize(text.size() * 2);
    }
}

std::optional<std::vector<std::uint8_t>> folderAttribute(const std::string& folder,
                                                         const std::string& name) {
    // The first call only asks for the size. The value may change before the second: one that has
    // grown makes that call fail and counts as none, one that has shrunk is trimmed below.
    ssize_t size = ::getxattr(folder.c_str(), name.c_str(), nullptr, 0);
    if (size <= 0)
        return std::nullopt;
    std::vector<std::uint8_t> value(static_cast<std::size_t>(size));
    size = ::getxattr(folder.c_str(), name.c_str(), value.data(), value.size());
    if (size <= 0)
        return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    return value;
}

// The inodes of the links in the folder.
std::unordered_set<ino_t> linkInodes(const std::string& folder) {
    std::unordered_set<ino_t> inodes;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir)
        return inodes;
    while (dirent* entry = ::readdir(dir.get())) {
        bool isLink = entry->d_type == DT_LNK;
        // Some file systems do not report the type in the folder entry, so the entry itself is
        // examined, without following it.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat info {};
            isLink = ::fstatat(dirfd(dir.get()), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                     S_ISLNK(info.st_mode);
        }
        if (isLink)
            inodes.insert(entry->d_ino);
    }
    return inodes;
}

// Removes the data of links that are gone, so that the folder's room for attributes serves the
// links it holds.
void forgetRemovedLinks(const std::string& folder) {
    ssize_t size = ::listxattr(folder.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = ::listxattr(folder.c_str(), names.data(), names.size());
    if (size <= 0)
        return;
    names.resize(static_cast<std::size_t>(size));
    auto inodes = linkInodes(folder);
    for (std::size_t at = 0; at < names.size();) {
        // The list holds names that each end in a zero byte, so the constructor stops at the end
        // of one name and the step below passes its zero.
        std::string name(names.c_str() + at);
        at += name.size() + 1;
        if (!name.starts_with(attributePrefix))
            continue;
        auto number = std::string_view(name).substr(attributePrefix.size());
        ino_t inode = 0;
        auto parsed = std::from_chars(number.data(), number.data() + number.size(), inode);
        // A name with the prefix but no readable number belongs to no link and is removed as well.
        if (parsed.ec != std::errc() || !inodes.contains(inode))
            ::removexattr(folder.c_str(), name.c_str());
    }
}

} // namespace

std::expected<void, Failure> writeItemLink(const std::string& linkPath,
                                           const std::string& targetPath,
                                           std::span<const std::uint8_t> bookmark) {
    // symlink reads its target up to the first zero byte, so a path holding one would give a link
    // to a shorter path.
    if (!targetPath.starts_with('/') || targetPath.find('\0') != std::string::npos)
        return std::unexpected(
            Failure::cocoa(cocoa::fileWriteUnknown, "A link needs an absolute target path."));
    if (::symlink(targetPath.c_str(), linkPath.c_str()) != 0)
        return std::unexpected(Failure::posix(errno, linkPath));
    struct stat info {};
    // The link exists by now, so from here on the result is success, whatever becomes of the
    // bookmark.
    if (bookmark.empty() || ::lstat(linkPath.c_str(), &info) != 0)
        return {};
    auto folder = folderOf(linkPath);
    auto name = attributeName(info.st_ino);
    auto keep = [&] {
        // The flag 0 creates or overwrites, so data left by an earlier link with the same inode is
        // replaced.
        return ::setxattr(folder.c_str(), name.c_str(), bookmark.data(), bookmark.size(), 0) == 0;
    };
    // ENOSPC can mean that the folder's room for attributes is used up, so stale entries are
    // dropped and the write is tried once more.
    if (!keep() && errno == ENOSPC) {
        forgetRemovedLinks(folder);
        keep();
    }
    // Any other refusal (no extended attributes here, no room, no permission) leaves the link
    // alone, which still leads to the item while it stays where it is.
    return {};
}

std::optional<std::vector<std::uint8_t>> itemLinkBookmark(const std::string& linkPath) {
    struct stat info {};
    if (::lstat(linkPath.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return std::nullopt;
    auto data = folderAttribute(folderOf(linkPath), attributeName(info.st_ino));
    if (!data)
        return std::nullopt;
    auto recorded = bookmarkRecordedPath(*data);
    // After a link to "/a/x" is replaced by one to "/a/y" with the same inode, the data still
    // records "/a/x" and is refused. A link text that cannot be read also counts as different.
    if (!recorded || *recorded != linkText(linkPath))
        return std::nullopt;
    return data;
}

std::expected<std::string, Failure> resolveItemLink(const std::string& linkPath,
                                                    std::span<const std::uint8_t> bookmark) {
    // The bookmark goes first because it can find an item that has moved, when the link's own text
    // is out of date.
    if (!bookmark.empty()) {
        if (auto found = resolveBookmarkData(bookmark))
            return fileSystemPath(found->url);
    }
    auto text = linkText(linkPath);
    if (!text)
        return std::unexpected(Failure::posix(errno, linkPath));
    // A relative text counts from the link's folder, not from the working folder: "../x" in
    // "/a/link" gives "/a/../x".
    auto target = text->starts_with('/') ? *text : folderOf(linkPath) + "/" + *text;
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0)
        return std::unexpected(Failure::posix(errno, target));
    return target;
}

} // namespace platform
