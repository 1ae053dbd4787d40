#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>

// The files of an update download: written in the program's own cache folder, and put into the
// download folder only once they check out.
namespace platform::linux_desktop {

// Writes all the bytes, resuming after signals; false with errno set when the file takes no more.
bool writeAll(int fd, const char* data, std::size_t size);

// Renames without replacing anything; false with errno EEXIST when the name is taken.
bool renameNoReplace(const std::string& from, const std::string& to);

// Puts the file at from, open as fd, into the folder under the first free one of name(1) to
// name(attempts); nothing is ever replaced. A folder on another file system gets a copy that is
// named only once it is whole, and from is removed. The saved path, or the errno.
std::expected<std::filesystem::path, int>
moveIntoFolder(int fd, const std::filesystem::path& from, const std::filesystem::path& folder,
               const std::function<std::string(int)>& name, int attempts);

// Removes the partial downloads ("*.part") that an earlier run left in the folder.
void removeStalePartials(const std::filesystem::path& folder);

} // namespace platform::linux_desktop
