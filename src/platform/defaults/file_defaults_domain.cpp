/*
 * Turns a property-list dictionary into a file and back. A read that finds something other than a
 * decodable dictionary moves the file aside before it answers with an empty one. A write encodes
 * first, then fills a temporary file through the injected byte writer; only the last rename
 * touches the stored path, so any earlier step can fail and leave the old values alone. Nothing is
 * cached between calls.
 */
#include "platform/defaults/file_defaults_domain.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdio.h>
#include <string>
#include <unistd.h>

namespace platform {

namespace {

// Renames the file to "<name>.unreadable", or "<name>.unreadable.2" and on when that is taken;
// never over another file.
void keepAside(const std::filesystem::path& path) {
    // When every name is taken the search ends and the file stays at its path.
    constexpr int attempts = 10'000;
    for (int number = 1; number <= attempts; ++number) {
        auto aside = path;
        aside += ".unreadable";
        if (number > 1)
            aside += "." + std::to_string(number);
        // RENAME_NOREPLACE joins the test and the rename in one step, so a file created between
        // them cannot be overwritten.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return;
        if (errno == EINVAL) {
            // A file system that cannot rename without replacing: a new link cannot replace.
            if (::link(path.c_str(), aside.c_str()) == 0) {
                ::unlink(path.c_str());
                return;
            }
        }
        // Only a taken name is worth another number; another error, such as a missing permission,
        // would likely repeat for each of them.
        if (errno != EEXIST)
            return;
    }
}

} // namespace

// An empty function, the default argument, selects writeAllToFile, so write() can call writeAll_
// without a test.
FileDefaultsDomain::FileDefaultsDomain(std::filesystem::path path, WriteAll writeAll)
    : path_(std::move(path)), writeAll_(writeAll ? std::move(writeAll) : writeAllToFile) {}

PlistValue FileDefaultsDomain::read() {
    std::error_code error;
    if (!std::filesystem::exists(path_, error))
        return PlistValue::dictionary();
    std::ifstream in(path_, std::ios::binary);
    std::string bytes;
    if (in)
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    // Starting as a failure sends a file that cannot be opened down the same path as one that does
    // not decode.
    std::expected<PlistValue, Failure> value = std::unexpected(Failure{});
    if (in && !in.bad())
        value = readPropertyList(bytes);
    if (!value || !value->asDictionary()) {
        // The domain reads as empty, and the next write would replace the file: keep what it
        // held beside it, so that nothing is lost.
        keepAside(path_);
        return PlistValue::dictionary();
    }
    return std::move(*value);
}

std::expected<void, Failure>
FileDefaultsDomain::writeAllToFile(int fd, std::span<const std::uint8_t> bytes) {
    // The system may take fewer bytes than offered: when it takes 4 of 10, the span shrinks to the
    // last 6 and the loop goes on. An interrupted call retries the same span.
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return std::unexpected(Failure::posix(errno, "write"));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
}

std::expected<void, Failure> FileDefaultsDomain::write(const PlistValue& dictionary) {
    // Encoding comes before any disk access, so an unencodable value creates neither folder nor
    // temporary file.
    auto bytes = writeBinaryPropertyList(dictionary);
    if (!bytes)
        return std::unexpected(bytes.error());

    // A bare file name has an empty parent path, which stands for the current directory.
    const std::filesystem::path folder =
        path_.parent_path().empty() ? std::filesystem::path(".") : path_.parent_path();
    const std::string context = "Could not save " + path_.string();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected(Failure::posix(error.value(), context));

    // "a.plist" gives the template ".a.plist.XXXXXX", and mkostemp writes the name it chose back
    // into temporary. Sharing the folder keeps the rename within one directory.
    std::string name = ".";
    name.append(path_.filename().string()).append(".XXXXXX");
    std::string temporary = (folder / name).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(Failure::posix(errno, context));
    // Failures from here on must go through this, or the temporary file stays behind. The Failure
    // is built before unlink can change errno.
    auto fail = [&](Failure failure) -> std::expected<void, Failure> {
        ::unlink(temporary.c_str());
        return std::unexpected(std::move(failure));
    };

    if (auto written = writeAll_(fd, *bytes); !written) {
        ::close(fd);
        return fail(Failure{written.error().domain, written.error().code,
                            context + ": " + written.error().description});
    }
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) {
        // close may overwrite errno.
        const int saved = errno;
        ::close(fd);
        return fail(Failure::posix(saved, context));
    }
    if (::close(fd) != 0)
        return fail(Failure::posix(errno, context));
    if (::rename(temporary.c_str(), path_.c_str()) != 0)
        return fail(Failure::posix(errno, context));

    // Make the rename itself durable; the new file is in place either way.
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return {};
}

} // namespace platform
