/*
 * Moves a finished file into a folder under a free name, without replacing a file that is there.
 * moveIntoFolder tries a rename first; when that fails because the folder is on another file
 * system, it stages a whole copy inside the folder and gives the copy its name instead. The staged
 * copy is unnamed or hidden until then, so a half-written file does not show up under a final
 * name. Failures travel as errno values, so the cleanup in between has to keep errno intact.
 */
#include "platform/linux/download_files.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform::linux_desktop {

namespace {

// A whole copy inside the download folder that has no name yet, or where the file system cannot
// make unnamed files, a hidden one.
struct StagedCopy {
    int fd = -1;
    std::string hiddenPath;

    // Keeps errno, because callers clean up between a failed call and reporting it. After a
    // successful place() this only closes the descriptor; a second call does nothing.
    void discard() {
        int error = errno;
        if (fd >= 0)
            close(fd);
        fd = -1;
        if (!hiddenPath.empty())
            unlink(hiddenPath.c_str());
        hiddenPath.clear();
        errno = error;
    }

    // Gives the copy its name; false with errno EEXIST when the name is taken.
    bool place(const std::filesystem::path& target) {
        if (hiddenPath.empty()) {
            // An unnamed file can be linked through its descriptor's entry in /proc.
            // AT_SYMLINK_FOLLOW makes the link point at the open file and not at the /proc entry.
            auto self = "/proc/self/fd/" + std::to_string(fd);
            return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0;
        }
        if (!renameNoReplace(hiddenPath, target))
            return false;
        // Forgotten here so that discard() does not unlink a path that no longer belongs to the
        // copy.
        hiddenPath.clear();
        return true;
    }
};

std::expected<StagedCopy, int> stageCopy(int fd, const std::filesystem::path& folder,
                                         const std::string& name) {
    StagedCopy copy;
    copy.fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
    if (copy.fd < 0) {
        // These errors mean that unnamed files are not supported here; anything else, such as a
        // folder that cannot be written, would stop the hidden file as well.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return std::unexpected(errno);
        auto pattern = (folder / ("." + name + ".XXXXXX")).string();
        copy.fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (copy.fd < 0)
            return std::unexpected(errno);
        copy.hiddenPath = pattern;
    }
    std::vector<char> buffer(1 << 16);
    off_t offset = 0;
    for (;;) {
        // Reads at its own offset from 0, so the position that earlier reads or writes left on fd
        // does not matter.
        auto got = pread(fd, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 ||
            (got > 0 && !writeAll(copy.fd, buffer.data(), static_cast<std::size_t>(got)))) {
            int error = errno;
            copy.discard();
            return std::unexpected(error);
        }
        if (got == 0)
            break;
        offset += got;
    }
    // mkostemp creates the file as 0600 and the umask can narrow the mode given to open, so the
    // mode is set again. The data is synced before the copy gets a name.
    if (fchmod(copy.fd, 0644) != 0 || fsync(copy.fd) != 0) {
        int error = errno;
        copy.discard();
        return std::unexpected(error);
    }
    return copy;
}

} // namespace

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        auto written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // write may take a part: if 40000 of 65536 bytes went, the next round writes the remaining
        // 25536.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails on a taken name, as the rename should.
    if (link(from.c_str(), to.c_str()) != 0)
        return false;
    unlink(from.c_str());
    return true;
}

std::expected<std::filesystem::path, int>
moveIntoFolder(int fd, const std::filesystem::path& from, const std::filesystem::path& folder,
               const std::function<std::string(int)>& name, int attempts) {
    std::optional<StagedCopy> copy;
    int n = 1;
    while (n <= attempts) {
        auto target = folder / name(n);
        if (copy ? copy->place(target) : renameNoReplace(from, target)) {
            if (copy) {
                copy->discard();
                unlink(from.c_str());
            }
            return target;
        }
        // The same n is tried again with the copy, so changing file systems uses up no attempt.
        if (errno == EXDEV && !copy) {
            auto staged = stageCopy(fd, folder, name(1));
            if (!staged)
                return std::unexpected(staged.error());
            copy = *staged;
            continue;
        }
        if (errno != EEXIST)
            break;
        ++n;
    }
    // When all names are taken, n ends at attempts + 1 and the answer is EEXIST; on a break, errno
    // is still that of the failed rename or link.
    int error = n > attempts ? EEXIST : errno;
    if (copy)
        copy->discard();
    return std::unexpected(error);
}

void removeStalePartials(const std::filesystem::path& folder) {
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        auto& path = it->path();
        if (path.extension() == ".part" && it->is_regular_file(error))
            unlink(path.c_str());
    }
}

} // namespace platform::linux_desktop
