#include "platform/files/file_contents.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_system_path.h"

namespace platform {

namespace {

constexpr long fileReadNoPermission = 257;

Failure readFailure(int error, const std::string& path) {
    long code = cocoa::fileReadUnknown;
    if (error == ENOENT || error == ENOTDIR)
        code = cocoa::fileReadNoSuchFile;
    else if (error == EACCES || error == EPERM)
        code = fileReadNoPermission;
    return Failure::cocoa(code, path + ": " + std::strerror(error));
}

} // namespace

std::expected<std::vector<std::uint8_t>, Failure> readFileContents(const Url& fileURL) {
    if (!fileURL.isFileURL())
        return std::unexpected(Failure::cocoa(cocoa::fileReadUnknown, {}));
    auto path = fileSystemPath(fileURL); // the exact bytes, also for names that are not UTF-8
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(readFailure(errno, path));
    std::vector<std::uint8_t> bytes;
    struct stat info;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            int error = errno;
            ::close(fd);
            return std::unexpected(readFailure(error, path));
        }
        if (count == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> readSmallRegularFile(const std::string& path, std::size_t maxBytes) {
    // Non-blocking, so that a pipe standing where the file should be cannot stall the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    std::optional<std::string> contents;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<std::uintmax_t>(info.st_size) <= maxBytes) {
        std::string bytes;
        // Room for the size the file had when opened: it is copied once as it is read.
        bytes.reserve(static_cast<std::size_t>(info.st_size));
        char buffer[65536];
        bool failed = false;
        for (;;) {
            ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                failed = true;
                break;
            }
            if (count == 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(count));
            // A file that grew while it was read.
            if (bytes.size() > maxBytes) {
                failed = true;
                break;
            }
        }
        if (!failed)
            contents = std::move(bytes);
    }
    ::close(fd);
    return contents;
}

} // namespace platform
