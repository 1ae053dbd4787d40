/*
 * Copies, moves, swaps and removes files and folder trees, with POSIX failures that name the path
 * concerned. A new tree can be filled by copyItem in a staging folder and then put in place by one
 * rename, through moveItem for a free name or replaceItem for a taken one. Renames work within a
 * single file system, so the staging folder has to be made on the destination's. Links are handled
 * as links, not followed, and the removals report no failures.
 */
#include "platform/files/file_operations.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "platform/files/file_contents.h"
#include "platform/plist/property_list.h"

namespace platform::file_operations {

namespace {

// A copy is not to run with the rights of the image's owner, nor with its group.
constexpr mode_t copiedModeBits = 07777 & ~(S_ISUID | S_ISGID);

// The default argument reads errno at the moment of the call. Where a close or another call comes
// between the failure and this, save the error first and pass it.
std::unexpected<Failure> posixFailure(const std::string& path, int error = errno) {
    return std::unexpected(Failure::posix(error, path));
}

std::string join(const std::string& folder, std::string_view name) {
    if (folder.ends_with('/'))
        return folder + std::string(name);
    return folder + "/" + std::string(name);
}

// The names in a folder, "." and ".." left out.
std::expected<std::vector<std::string>, Failure> namesIn(const std::string& folder) {
    // The names are gathered and the folder closed before returning, so a recursive copy does not
    // hold one descriptor open per level.
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return posixFailure(folder);
    std::vector<std::string> names;
    // Cleared before each readdir, as a null result means the end when errno is still 0 and an
    // error otherwise.
    errno = 0;
    while (auto* entry = readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
        errno = 0;
    }
    int error = errno;
    closedir(dir);
    if (error)
        return posixFailure(folder, error);
    return names;
}

std::expected<void, Failure> copyFile(const std::string& from, const std::string& to, mode_t mode) {
    int in = open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0)
        return posixFailure(from);
    // O_EXCL refuses a name that is already taken. Mode 0600 keeps the contents from other users
    // until the copy is complete.
    int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0) {
        int error = errno;
        close(in);
        return posixFailure(to, error);
    }
    char buffer[1 << 16];
    std::expected<void, Failure> result;
    for (;;) {
        auto count = read(in, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            result = posixFailure(from);
            break;
        }
        if (count == 0)
            break;
        // write may take fewer bytes than offered, so the rest is offered again from done. The
        // break leaves just this inner loop; the check after it ends the outer one.
        for (ssize_t done = 0; done < count;) {
            auto written = write(out, buffer + done, static_cast<std::size_t>(count - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0) {
                result = posixFailure(to);
                break;
            }
            done += written;
        }
        if (!result)
            break;
    }
    // The mask also drops the file type bits: 0104755 becomes 0755. fchmod is not subject to the
    // umask, as the mode given to open would be.
    if (result && fchmod(out, mode & copiedModeBits) != 0)
        result = posixFailure(to);
    // Some file systems report a failed write at close. An earlier failure is kept, as it is the
    // cause.
    if (close(out) != 0 && result)
        result = posixFailure(to);
    close(in);
    return result;
}

} // namespace

std::expected<std::string, Failure> makeItemReplacementDirectory(const std::string& folder) {
    // mkdtemp replaces the X's in place, so the pattern becomes the new folder's path. The folder
    // is open to its owner alone.
    std::string pattern = join(folder, ".pomodeck-revela-staging-XXXXXX");
    if (!mkdtemp(pattern.data()))
        return posixFailure(folder);
    return pattern;
}

std::expected<void, Failure> copyItem(const std::string& from, const std::string& to) {
    struct stat info {};
    if (lstat(from.c_str(), &info) != 0)
        return posixFailure(from);
    if (S_ISLNK(info.st_mode)) {
        // One byte more than the reported length, because readlink cuts a long target without
        // saying so. A length of 10 gives 11 bytes; if all 11 come back filled, the target may
        // have been cut, and the copy is refused. A reported size of 0 falls back to 255.
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        auto length = readlink(from.c_str(), target.data(), target.size());
        if (length < 0)
            return posixFailure(from);
        if (static_cast<std::size_t>(length) >= target.size())
            return posixFailure(from, ENAMETOOLONG);
        if (symlink(std::string(target.data(), static_cast<std::size_t>(length)).c_str(),
                    to.c_str()) != 0)
            return posixFailure(to);
        return {};
    }
    if (S_ISREG(info.st_mode))
        return copyFile(from, to, info.st_mode);
    // Devices, pipes and sockets are refused, and one inside a folder ends the whole copy.
    if (!S_ISDIR(info.st_mode))
        return posixFailure(from, ENOTSUP);
    // Made writable by its owner while it is filled, then given the original's mode.
    if (mkdir(to.c_str(), 0700) != 0)
        return posixFailure(to);
    auto names = namesIn(from);
    if (!names)
        return std::unexpected(names.error());
    // The first failure ends the copy; what has been copied by then stays at the destination.
    for (const auto& name : *names)
        if (auto copied = copyItem(join(from, name), join(to, name)); !copied)
            return copied;
    // Comes after the contents: a folder with mode 0555 would otherwise refuse its own files.
    if (chmod(to.c_str(), info.st_mode & copiedModeBits) != 0)
        return posixFailure(to);
    return {};
}

std::expected<void, Failure> moveItem(const std::string& from, const std::string& to) {
    // The flag makes the check for a taken name and the rename one step, failing with EEXIST.
    // EINVAL and ENOSYS are what a file system or kernel without it answers, so those alone lead
    // to the fallback.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return posixFailure(to);
    // Without the flag: refuse a taken name first, then rename.
    struct stat info {};
    // lstat, so that a dangling link also counts as a taken name. A plain rename would replace it
    // silently.
    if (lstat(to.c_str(), &info) == 0)
        return posixFailure(to, EEXIST);
    if (rename(from.c_str(), to.c_str()) != 0)
        return posixFailure(to);
    return {};
}

std::expected<void, Failure> replaceItem(const std::string& destination, const std::string& from) {
    // Swaps the two in one step, so the destination name is not missing at any moment. Both must
    // exist.
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, destination.c_str(), RENAME_EXCHANGE) == 0) {
        // The old item is now at from.
        removeItem(from);
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS)
        return posixFailure(destination);
    // Without the swap, two renames are needed, and the destination is absent between them. The
    // old item is deleted last, so that it can be put back if the second rename fails.
    auto aside = from + ".old";
    if (rename(destination.c_str(), aside.c_str()) != 0)
        return posixFailure(destination);
    if (rename(from.c_str(), destination.c_str()) != 0) {
        auto failure = Failure::posix(errno, destination);
        // The first failure is still the one returned; when putting the item back fails too, its
        // description tells where it can be found.
        if (rename(aside.c_str(), destination.c_str()) != 0)
            failure.description += " The item that was there is kept at " + aside + ".";
        return std::unexpected(failure);
    }
    removeItem(aside);
    return {};
}

// rmdir removes an empty folder and nothing else, so a staging folder that holds anything besides
// the staged item is kept.
void removeStagingFolder(const std::string& folder, const std::string& staged) {
    removeItem(staged);
    rmdir(folder.c_str());
}

std::optional<std::string> installedProgramIdentifier(const std::string& tree) {
    // lstat, so a link standing in for one of the expected files or folders does not count.
    auto isKind = [](const std::string& path, mode_t kind) {
        struct stat info {};
        return lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == kind;
    };
    auto resources = join(tree, "share/pomodeck-revela");
    auto information = join(resources, "Info.plist");
    if (!isKind(tree, S_IFDIR) || !isKind(join(tree, "bin"), S_IFDIR) ||
        !isKind(join(tree, "bin/pomodeck-revela"), S_IFREG) ||
        !isKind(join(tree, "share"), S_IFDIR) || !isKind(resources, S_IFDIR) ||
        !isKind(information, S_IFREG))
        return std::nullopt;
    // Information keys are a few hundred bytes; a larger file is no copy of the program.
    auto bytes = readSmallRegularFile(information, 1 << 20);
    if (!bytes)
        return std::nullopt;
    auto keys = readPropertyList(*bytes);
    // A file that does not parse, or whose top level is not a dictionary, gives none, as does a
    // missing, non-text or empty identifier below.
    if (!keys || !keys->asDictionary())
        return std::nullopt;
    auto* identifier = keys->find("CFBundleIdentifier");
    if (!identifier || !identifier->asString() || identifier->asString()->empty())
        return std::nullopt;
    return *identifier->asString();
}

// With an error code given, file system errors do not throw, and a missing path is no error.
// Callers are not told when something stays behind.
void removeItem(const std::string& path) {
    std::error_code ignored;
    // remove_all removes a link itself, never what it points at.
    std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> walkItems(const std::string& root) {
    std::vector<std::string> items{root};
    // Breadth first, with the list serving as its own queue: a root r holding folder a (with file
    // x) and file b can give r, r/a, r/b, r/a/x. A folder comes before its contents. Indexed,
    // since push_back may move the elements. The root is listed even if missing, and an unreadable
    // folder is listed without its contents.
    for (std::size_t i = 0; i < items.size(); ++i) {
        struct stat info {};
        if (lstat(items[i].c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            continue;
        auto names = namesIn(items[i]);
        if (!names)
            continue;
        for (const auto& name : *names)
            items.push_back(join(items[i], name));
    }
    return items;
}

void removeExtendedAttributes(const std::string& path, const std::vector<std::string>& names) {
    // The l form acts on a link itself. Failures are ignored, so a file without the attribute is
    // no error.
    for (const auto& name : names)
        lremovexattr(path.c_str(), name.c_str());
}

} // namespace platform::file_operations
