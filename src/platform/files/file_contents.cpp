/*
 * Reads whole files into memory, in two ways. One takes a file URL, sets no size limit and reports
 * Cocoa errors; the other takes a path, accepts just regular files up to a limit, and says why it
 * refused. Both read until the end of the file, so the size from the status call is no more than a
 * hint for reserving room.
 */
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

// A path that runs through something that is not a folder (ENOTDIR) counts as a missing file.
// Errors other than these four become the unknown one, with the system's own words in the
// description.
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
    // Some files report size 0 yet have contents, and others grow while being read, so the loop
    // below does not rely on this size.
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            // Saved before close, which may overwrite errno.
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

// maxBytes must be the limit that was given to the read, as the refusal does not keep it.
std::string RegularFileRefusal::description(std::size_t maxBytes) const {
    switch (reason) {
    case Reason::missing:
        return "does not exist";
    case Reason::folder:
        return "is a folder";
    case Reason::notRegular:
        return "is not a plain file";
    case Reason::tooLarge:
        // Whole multiples of 1,048,576 are shown in MiB: 67,108,864 gives "64 MiB", while
        // 1,500,000 is written out in bytes.
        if (maxBytes % (1u << 20) == 0)
            return "is larger than " + std::to_string(maxBytes >> 20) + " MiB";
        return "is larger than " + std::to_string(maxBytes) + " bytes";
    case Reason::unreadable:
        break;
    }
    return std::string("could not be read (") + std::strerror(error) + ")";
}

std::expected<std::string, RegularFileRefusal> readRegularFile(const std::string& path,
                                                               std::size_t maxBytes) {
    using Reason = RegularFileRefusal::Reason;
    // Non-blocking, so that a pipe standing where the file should be cannot stall the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        // Just ENOENT counts as missing; a refused permission or a path through a plain file is
        // unreadable.
        return std::unexpected(
            RegularFileRefusal{error == ENOENT ? Reason::missing : Reason::unreadable, error});
    }
    // Each refusal after the open goes through here, so that the descriptor is closed. An errno
    // passed as the argument is read before close can change it.
    auto refuse = [fd](Reason reason, int error = 0) {
        ::close(fd);
        return std::unexpected(RegularFileRefusal{reason, error});
    };
    struct stat info;
    // Asked of the open descriptor, not the path, so the checks hold for the very file that is
    // read, even if the path is replaced meanwhile.
    if (fstat(fd, &info) != 0)
        return refuse(Reason::unreadable, errno);
    if (S_ISDIR(info.st_mode))
        return refuse(Reason::folder);
    if (!S_ISREG(info.st_mode))
        return refuse(Reason::notRegular);
    // A file of exactly maxBytes is accepted.
    if (static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return refuse(Reason::tooLarge);
    std::string bytes;
    // Room for the size the file had when opened: it is copied once as it is read.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return refuse(Reason::unreadable, errno);
        if (count == 0)
            break;
        // The limit is checked after each block, so at most one buffer beyond it is ever held.
        bytes.append(buffer, static_cast<std::size_t>(count));
        // A file that grew while it was read.
        if (bytes.size() > maxBytes)
            return refuse(Reason::tooLarge);
    }
    ::close(fd);
    return bytes;
}

std::optional<std::string> readSmallRegularFile(const std::string& path, std::size_t maxBytes) {
    auto contents = readRegularFile(path, maxBytes);
    if (!contents)
        return std::nullopt;
    return std::move(*contents);
}

} // namespace platform
