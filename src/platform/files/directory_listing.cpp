/*
 * Works out what files are (link, folder, package, alias file), whether they are hidden, and the
 * name to show for them. A listing opens the folder once, loads its list of hidden names, then
 * fills one reused record per entry and hands it to a visitor; the vector forms are built on that
 * walk. The functions for a single path fill the same kind of record through the same helpers. A
 * failed status call for one entry is kept in that entry's values and does not end the listing.
 */
#include "platform/files/directory_listing.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

#include "platform/files/alias_file.h"
#include "platform/text/path_text.h"
#include "platform/text/text.h"

namespace platform {

namespace {

// Compared in lower case, as the file system's extensions are matched regardless of case.
constexpr std::array<std::string_view, 7> packageExtensions = {
    "app", "bundle", "framework", "plugin", "prefpane", "appex", "kext"};

// A ".hidden" file larger than this is not read: it is not a list of names someone wrote.
constexpr off_t hiddenListMaximumSize = 1024 * 1024;

// Closes its descriptor on leaving the scope, so early returns need no close of their own. A
// negative fd, from a failed open, is left alone. Keep one closer per descriptor: a copy would
// close it a second time.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            ::close(fd);
    }
};

// Trailing slashes are dropped first: "/a/b//" gives "b", and a plain "b" gives itself. The result
// is a view into path and must not outlive it.
std::string_view lastComponent(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// "/a/b//" gives "/a", "/b" gives "/", and a bare "b" gives ".", the working folder. The result is
// a view into path or into a literal.
std::string_view parentOf(std::string_view path) {
    while (path.size() > 1 && path.ends_with('/'))
        path.remove_suffix(1);
    auto slash = path.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? std::string_view("/") : path.substr(0, slash);
}

// The names listed in a folder's ".hidden" file, one a line.
std::unordered_set<std::string> hiddenNames(int folderFd) {
    std::unordered_set<std::string> names;
    // Non-blocking, so that a pipe with this name cannot stall the open. A list that cannot be
    // opened counts as an empty one.
    FdCloser file{::openat(folderFd, ".hidden", O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0)
        return names;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        info.st_size > hiddenListMaximumSize)
        return names;
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        ssize_t got = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    // The file may have shrunk since its size was taken; the zero bytes left unfilled must not end
    // up in a name.
    bytes.resize(filled);
    std::string_view rest = bytes;
    // "a\r\n\nb" gives "a" and "b": a final "\r" is cut, empty lines are skipped, and the last
    // line needs no line end.
    while (!rest.empty()) {
        auto end = rest.find('\n');
        auto line = rest.substr(0, end);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty())
            names.emplace(line);
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return names;
}

// Opens the file without following a final link, so a link fails here and gives false. Reads may
// come back short, hence the loop until the header's length is filled or the file ends.
bool hasAliasHeader(int folderFd, const char* name) {
    FdCloser file{::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    if (file.fd < 0)
        return false;
    std::array<char, aliasFileMagic.size()> head{};
    std::size_t filled = 0;
    while (filled < head.size()) {
        ssize_t got = ::read(file.fd, head.data() + filled, head.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    // Just the bytes that were read are passed on, so a file shorter than the header is not
    // compared with the zeros behind them.
    return hasAliasMagic(std::string_view(head.data(), filled));
}

// A link to a package is not a package itself: with isDirectory false the name is not even looked
// at.
void fillKind(EntryResourceValues& values, bool isLink, bool isDirectory, std::string_view name) {
    values.isSymbolicLink = std::optional(isLink);
    values.isDirectory = std::optional(isDirectory);
    values.isPackage = std::optional(isDirectory && hasPackageExtension(name));
}

// The values that follow from the file's own status (not following a final symbolic link).
// The alias header is read through folderFd and file, when readsAlias; the package test looks at
// name.
void fillFromStatus(EntryResourceValues& values, const struct stat& info, int folderFd,
                    const char* file, std::string_view name, bool readsAlias) {
    fillKind(values, S_ISLNK(info.st_mode), S_ISDIR(info.st_mode), name);
    // Three outcomes: false for anything but a regular file, absent when the caller chose not to
    // look, else a real test. The size is checked first, so that a file of an unsuitable size is
    // not opened.
    if (!S_ISREG(info.st_mode))
        values.isAliasFile = std::optional(false);
    else if (!readsAlias)
        values.isAliasFile = std::optional<bool>();
    else
        values.isAliasFile =
            std::optional(mayBeAliasFile(static_cast<std::uintmax_t>(info.st_size)) &&
                          hasAliasHeader(folderFd, file));
}

// The name as shown: an application's ".app" stays hidden, as in the file manager's own view.
std::string shownName(std::string_view name, bool isDirectory) {
    if (isDirectory && text::lower(path::pathExtension(name)) == "app")
        return text::lossyUtf8(path::deletingPathExtension(name));
    return text::lossyUtf8(name);
}

// ".app" in any case, without making a lowered copy of every name.
bool endsWithAppExtension(std::string_view name) {
    // A bare ".app" is refused, as nothing would be left to show. Setting bit 0x20 turns "A"
    // (0x41) into "a" (0x61), and no other byte but "a" itself gives that value; the same holds
    // for "P" and "p".
    if (name.size() <= 4)
        return false;
    auto tail = name.substr(name.size() - 4);
    return tail[0] == '.' && (tail[1] | 0x20) == 'a' && (tail[2] | 0x20) == 'p' &&
           (tail[3] | 0x20) == 'p';
}

// Flag 0 makes the status call follow the link. A link whose target is gone gives false.
bool pointsAtDirectory(int folderFd, const char* name) {
    struct stat info {};
    return ::fstatat(folderFd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// The directory test that the shown name needs: a link counts as what it points at.
bool shownAsDirectory(const EntryResourceValues& values, int folderFd, const char* name) {
    // Two layers are checked: the read must have succeeded, and its value must be present and
    // true. Failed values thus count as "not a directory", and the full name is shown.
    if (values.isSymbolicLink && values.isSymbolicLink->value_or(false))
        return pointsAtDirectory(folderFd, name);
    return values.isDirectory && values.isDirectory->value_or(false);
}

// Covers the values that come from the status call. isHidden and localizedName are left to the
// caller, since they can be known without it.
void fillFailure(EntryResourceValues& values, const Failure& failure) {
    values.isAliasFile = std::unexpected(failure);
    values.isSymbolicLink = std::unexpected(failure);
    values.isDirectory = std::unexpected(failure);
    values.isPackage = std::unexpected(failure);
}

} // namespace

bool hasPackageExtension(std::string_view name) {
    auto extension = text::lower(path::pathExtension(name));
    for (auto candidate : packageExtensions)
        if (extension == candidate)
            return true;
    return false;
}

std::expected<void, Failure> forEachInDirectory(const std::string& folderPath,
                                                const ListingOptions& options,
                                                const std::function<void(ListedFile&)>& visit) {
    // O_DIRECTORY makes the open itself fail for a path that is not a folder.
    int folderFd = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return std::unexpected(Failure::posix(errno, folderPath));
    // From here dir owns folderFd and closes it; the descriptor stays usable for the calls
    // relative to the folder. If fdopendir fails, ownership has not passed, so it is closed by
    // hand.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(folderFd), ::closedir);
    if (!dir) {
        // Saved first, as close may overwrite errno.
        int error = errno;
        ::close(folderFd);
        return std::unexpected(Failure::posix(error, folderPath));
    }
    auto hidden = hiddenNames(folderFd);
    std::string prefix = folderPath;
    // Keeps the root folder's entries at "/name" and not "//name".
    if (!prefix.ends_with('/'))
        prefix += '/';

    // One file written over for every entry, so that its texts keep their room.
    ListedFile file;
    // readdir returns null both at the end and on an error, and errno alone tells them apart. It
    // is cleared after hiddenNames, whose failed open would otherwise look like a failed listing.
    errno = 0;
    while (dirent* item = options.readEntry(dir.get())) {
        std::string_view name = item->d_name;
        if (name == "." || name == "..")
            continue;
        // The set wants a std::string key, so the copy is made just when there is a list to
        // search.
        bool isHidden =
            name.starts_with('.') || (!hidden.empty() && hidden.contains(std::string(name)));
        if (isHidden && options.skipsHiddenFiles)
            continue;
        file.name.assign(name);
        file.path.assign(prefix).append(name);
        // Clears what the previous entry left behind, which the visitor may also have moved from.
        file.values = {};
        file.values.isHidden = std::optional(isHidden);
        bool readsAlias = !options.mayBeAliasFile || options.mayBeAliasFile(name);
        // The entry's type spares a status call for folders, links and the regular files that
        // are not looked into; only those that may be alias files need their size.
        if (item->d_type == DT_DIR || item->d_type == DT_LNK ||
            (item->d_type == DT_REG && !readsAlias)) {
            fillKind(file.values, item->d_type == DT_LNK, item->d_type == DT_DIR, name);
            file.values.isAliasFile =
                item->d_type == DT_REG ? std::optional<bool>() : std::optional(false);
        } else {
            // Reached for regular files to be looked into, for unknown types, and for devices,
            // pipes and sockets. A file deleted since its entry was read is still visited, with
            // failed values.
            struct stat info {};
            if (::fstatat(folderFd, item->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0)
                fillFromStatus(file.values, info, folderFd, item->d_name, name, readsAlias);
            else
                fillFailure(file.values, Failure::posix(errno, file.path));
        }
        // The cheap name test comes first, so that links are followed just for names ending in
        // ".app".
        file.values.localizedName = std::optional(
            shownName(name, endsWithAppExtension(name) &&
                                shownAsDirectory(file.values, folderFd, item->d_name)));
        visit(file);
        // The visitor and the calls above may have set errno; a stale value would turn the end of
        // the folder into a failure.
        errno = 0;
    }
    if (errno != 0)
        return std::unexpected(Failure::posix(errno, folderPath));
    return {};
}

std::expected<std::vector<ListedFile>, Failure> contentsOfDirectory(const std::string& folderPath,
                                                                    const ListingOptions& options) {
    std::vector<ListedFile> files;
    // Moving out of the shared record is allowed, as it is assigned afresh for the next entry. If
    // the walk fails partway, the files gathered so far are dropped.
    auto listed = forEachInDirectory(folderPath, options,
                                     [&](ListedFile& file) { files.push_back(std::move(file)); });
    if (!listed)
        return std::unexpected(listed.error());
    return files;
}

std::expected<std::vector<ListedFile>, Failure> contentsOfDirectory(const std::string& folderPath,
                                                                    bool skipsHiddenFiles) {
    return contentsOfDirectory(folderPath, ListingOptions{.skipsHiddenFiles = skipsHiddenFiles});
}

EntryResourceValues entryResourceValues(const std::string& path) {
    EntryResourceValues values;
    auto name = std::string(lastComponent(path));
    // Set before anything can fail, so that a file that cannot be examined still has a name to
    // show.
    values.localizedName = std::optional(text::lossyUtf8(name));
    FdCloser folder{
        ::open(std::string(parentOf(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (folder.fd < 0) {
        auto failure = Failure::posix(errno, path);
        fillFailure(values, failure);
        values.isHidden = std::unexpected(failure);
        return values;
    }
    struct stat info {};
    if (name == "/" || ::fstatat(folder.fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (name != "/" || ::stat("/", &info) != 0) {
            auto failure = Failure::posix(errno, path);
            fillFailure(values, failure);
            values.isHidden = std::unexpected(failure);
            return values;
        }
    }
    fillFromStatus(values, info, folder.fd, name.c_str(), name, true);
    values.localizedName =
        std::optional(shownName(name, shownAsDirectory(values, folder.fd, name.c_str())));
    // The folder's list is read just when the name has no leading dot.
    values.isHidden = std::optional(name.starts_with('.') || hiddenNames(folder.fd).contains(name));
    return values;
}

// Values not set here keep their default state, a successful read of an absent value.
EntryResourceValues entryKindValues(const std::string& path) {
    EntryResourceValues values;
    // Without its trailing "/", so that a final link is looked at, not followed.
    std::string_view trimmed = path;
    while (trimmed.size() > 1 && trimmed.ends_with('/'))
        trimmed.remove_suffix(1);
    std::string file(trimmed);
    struct stat info {};
    if (::lstat(file.c_str(), &info) != 0) {
        fillFailure(values, Failure::posix(errno, path));
        return values;
    }
    // AT_FDCWD lets the helper open the file by its whole path, while the package test gets the
    // last component.
    fillFromStatus(values, info, AT_FDCWD, file.c_str(), lastComponent(file), true);
    return values;
}

// Any failure of the status call gives none, a folder that may not be searched as well as a
// missing file or a dangling link.
std::optional<FileType> fileTypeAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return S_ISDIR(info.st_mode)   ? FileType::directory
           : S_ISREG(info.st_mode) ? FileType::regularFile
                                   : FileType::other;
}

std::expected<std::string, Failure> resolvingSymlinksInPath(const std::string& path) {
    // Given a null buffer, realpath allocates the result with malloc, so it must be released with
    // free.
    std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), ::free);
    if (!resolved)
        return std::unexpected(Failure::posix(errno, path));
    return std::string(resolved.get());
}

} // namespace platform
