#include "platform/defaults/file_defaults_domain.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/file_contents.h"
#include "platform/log.h"

namespace platform {

namespace {

constexpr int asideAttempts = 10'000;

// "<base>", then "<base>.2" and on.
std::filesystem::path numbered(const std::filesystem::path& base, int number) {
    auto name = base;
    if (number > 1)
        name += "." + std::to_string(number);
    return name;
}

std::filesystem::path unreadableName(const std::filesystem::path& path) {
    auto name = path;
    name += ".unreadable";
    return name;
}

// Writes the bytes to a new file named as numbered() says, never over another file; gives the
// name it took.
std::expected<std::filesystem::path, Failure> writeNewFile(const std::filesystem::path& base,
                                                           std::span<const std::uint8_t> bytes) {
    for (int number = 1; number <= asideAttempts; ++number) {
        const auto name = numbered(base, number);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return std::unexpected(Failure::posix(errno, name.string()));
        int error = 0;
        if (auto written = FileDefaultsDomain::writeAllToFile(fd, bytes); !written)
            error = static_cast<int>(written.error().code);
        else if (::fsync(fd) != 0)
            error = errno;
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (error != 0) {
            ::unlink(name.c_str());
            return std::unexpected(Failure::posix(error, name.string()));
        }
        return name;
    }
    return std::unexpected(Failure::posix(EEXIST, base.string()));
}

// Gives the file a second name, "<name>.unreadable" numbered, so that it stays when the file is
// replaced: a hard link, or a copy where the file system has none.
std::expected<std::filesystem::path, Failure> keepCopy(const std::filesystem::path& path) {
    const auto base = unreadableName(path);
    for (int number = 1; number <= asideAttempts; ++number) {
        const auto name = numbered(base, number);
        if (::link(path.c_str(), name.c_str()) == 0)
            return name;
        if (errno != EEXIST)
            break;
    }
    auto bytes = readRegularFile(path.string(), FileDefaultsDomain::maximumFileSize);
    if (!bytes)
        return std::unexpected(
            Failure::posix(bytes.error().error ? bytes.error().error : EIO, path.string()));
    return writeNewFile(
        base, std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()));
}

// Renames the file to "<name>.unreadable", or "<name>.unreadable.2" and on when that is taken;
// never over another file. Gives the name it took.
std::expected<std::filesystem::path, int> keepAside(const std::filesystem::path& path) {
    for (int number = 1; number <= asideAttempts; ++number) {
        const auto aside = numbered(unreadableName(path), number);
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EINVAL) {
            // A file system that cannot rename without replacing: a new link cannot replace.
            if (::link(path.c_str(), aside.c_str()) == 0) {
                ::unlink(path.c_str());
                return aside;
            }
        }
        if (errno != EEXIST)
            return std::unexpected(errno);
    }
    return std::unexpected(EEXIST);
}

// The temporaries of a write are ".<name>.XXXXXX", six letters or digits.
bool isTemporaryName(std::string_view candidate, std::string_view prefix) {
    if (candidate.size() != prefix.size() + 6 || !candidate.starts_with(prefix))
        return false;
    for (char c : candidate.substr(prefix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Removes the temporaries that ended writes left beside the file: a write that is still going
// on holds a lock on its temporary, so a temporary that can be locked has no writer.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& prefix) {
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    const int folderFd = ::dirfd(listing);
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        const int fd =
            ::openat(folderFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat info;
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(listing);
}

void logSettingsFile(const std::filesystem::path& path, const std::string& what) {
    log("Pomodeck Revela: the settings file " + path.string() + " " + what);
}

// Sets a file that cannot be read aside, so that the next write loses nothing, and says so.
void setAside(const std::filesystem::path& path, const std::string& reason) {
    auto aside = keepAside(path);
    if (aside)
        logSettingsFile(path, reason + "; it is kept as " + aside->string() +
                                  " and the settings start from their defaults");
    else
        logSettingsFile(path, reason + " and could not be kept aside (" +
                                  std::strerror(aside.error()) +
                                  "); the settings start from their defaults");
}

} // namespace

// An empty function, the default argument, selects writeAllToFile, so write() can call writeAll_
// without a test.
FileDefaultsDomain::FileDefaultsDomain(std::filesystem::path path, WriteAll writeAll)
    : path_(std::move(path)), writeAll_(writeAll ? std::move(writeAll) : writeAllToFile) {}

PlistValue FileDefaultsDomain::read() {
    using Reason = RegularFileRefusal::Reason;
    auto bytes = readRegularFile(path_.string(), maximumFileSize);
    if (!bytes) {
        const auto& refusal = bytes.error();
        const std::string reason = refusal.description(maximumFileSize);
        switch (refusal.reason) {
        case Reason::missing:
            break; // nothing stored yet
        case Reason::folder:
        case Reason::notRegular:
            // Nothing in it to keep; a write would fail on a folder and replace anything else.
            logSettingsFile(path_, reason + "; the settings start from their defaults");
            break;
        case Reason::tooLarge:
        case Reason::unreadable: {
            // A file that cannot be read now may hold the user's settings still.
            std::error_code error;
            if (refusal.reason == Reason::tooLarge ||
                std::filesystem::is_regular_file(path_, error))
                setAside(path_, reason);
            else
                logSettingsFile(path_, reason + "; the settings start from their defaults");
            break;
        }
        }
        return PlistValue::dictionary();
    }
    auto read = readPropertyListEntries(*bytes);
    if (!read) {
        // The domain reads as empty, and the next write would replace the file: keep what it
        // held beside it, so that nothing is lost.
        setAside(path_, "is not a readable property list");
        return PlistValue::dictionary();
    }
    if (!read->refusedKeys.empty()) {
        // The other values are read; the file itself stays until it is next written.
        std::string keys;
        for (const auto& key : read->refusedKeys)
            keys += (keys.empty() ? "" : ", ") + key;
        logSettingsFile(path_, "holds values that cannot be read (" + keys +
                                   "); the others are read, and the file is kept aside before "
                                   "it is next written");
        keepBeforeWrite_ = true;
    }
    return PlistValue::dictionary(std::move(read->entries));
}

std::expected<std::string, Failure> FileDefaultsDomain::keepAside(std::string_view key,
                                                                  const PlistValue& value) {
    auto bytes = writeBinaryPropertyList(value);
    if (!bytes)
        return std::unexpected(bytes.error());
    std::string name = path_.filename().string() + ".";
    for (char c : key)
        name += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    auto kept = writeNewFile(path_.parent_path() / (name + ".unreadable"), *bytes);
    if (!kept)
        return std::unexpected(kept.error());
    return kept->string();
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
    auto bytes = writeBinaryPropertyList(dictionary);
    if (!bytes)
        return std::unexpected(bytes.error());

    const std::filesystem::path folder =
        path_.parent_path().empty() ? std::filesystem::path(".") : path_.parent_path();
    const std::string context = "Could not save " + path_.string();
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return std::unexpected(Failure::posix(error.value(), context));

    if (keepBeforeWrite_) {
        auto kept = keepCopy(path_);
        if (!kept)
            return std::unexpected(Failure{
                kept.error().domain, kept.error().code,
                context + ": the file could not be kept aside: " + kept.error().description});
        logSettingsFile(path_,
                        "is kept as " + kept->string() +
                            " before it is replaced: it holds values that could not be read");
        keepBeforeWrite_ = false;
    }
    const std::string prefix = "." + path_.filename().string() + ".";
    if (!cleanedTemporaries_) {
        removeStaleTemporaries(folder, prefix);
        cleanedTemporaries_ = true;
    }
    std::string temporary = (folder / (prefix + "XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(Failure::posix(errno, context));
    // Held until the file is closed: the mark of a write in progress.
    ::flock(fd, LOCK_EX);
    auto fail = [&](Failure failure) -> std::expected<void, Failure> {
        ::unlink(temporary.c_str());
        return std::unexpected(std::move(failure));
    };

    if (auto written = writeAll_(fd, *bytes); !written) {
        ::close(fd);
        return fail(Failure{written.error().domain, written.error().code,
                            context + ": " + written.error().description});
    }
    if (::fsync(fd) != 0) {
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
