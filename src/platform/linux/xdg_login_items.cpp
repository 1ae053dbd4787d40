#include "platform/linux/xdg_login_items.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "platform/files/file_contents.h"

namespace platform::linux_desktop {

namespace {

// Far above any autostart entry, which is a few lines.
constexpr std::size_t maximumEntrySize = 1 << 20;

// A relative or empty XDG_CONFIG_HOME is ignored in favour of HOME; with neither, the result is
// /.config/autostart.
std::filesystem::path defaultAutostartFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config == '/')
        return std::filesystem::path(config) / "autostart";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : "/") / ".config" / "autostart";
}

// Empty when the link cannot be read; registerMainApplication() turns that into an ENOENT failure
// before it writes anything.
std::string currentExecutable() {
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string trimmed(const std::string& line) {
    auto begin = line.find_first_not_of(" \t\r");
    auto end = line.find_last_not_of(" \t\r");
    return begin == std::string::npos ? std::string() : line.substr(begin, end - begin + 1);
}

} // namespace

// Works in three passes whose order matters, since the string escape must also cover the
// backslashes that quoting added. A dollar sign becomes \$ and then \\$, a backslash ends as four,
// and a percent sign as two.
std::string desktopEntryExec(const std::string& program) {
    // The argument, quoted: inside double quotes ", `, $ and \ take a backslash.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    // Field codes: a literal percent sign is written twice.
    std::string withoutFieldCodes;
    for (char c : quoted) {
        withoutFieldCodes += c;
        if (c == '%')
            withoutFieldCodes += '%';
    }
    // The value is a string: backslashes and control characters are escaped once more.
    std::string value;
    for (char c : withoutFieldCodes) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\t':
            value += "\\t";
            break;
        case '\r':
            value += "\\r";
            break;
        default:
            value += c;
        }
    }
    return value;
}

XdgLoginItems::XdgLoginItems(std::filesystem::path autostartFolder, std::string executable)
    : folder_(std::move(autostartFolder)), executable_(std::move(executable)) {}

XdgLoginItems::XdgLoginItems() : XdgLoginItems(defaultAutostartFolder(), currentExecutable()) {}

LoginItems::Status XdgLoginItems::status() const {
    // Only a file of our own can be the entry: a pipe there is not waited on, nor a folder read.
    auto text = readSmallRegularFile(entryPath().string(), maximumEntrySize);
    if (!text)
        return Status::notRegistered;
    std::istringstream in(*text);
    std::string line;
    bool inMainGroup = false;
    while (std::getline(in, line)) {
        auto text = trimmed(line);
        if (text.starts_with("[")) {
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        auto equals = text.find('=');
        if (!inMainGroup || equals == std::string::npos)
            continue;
        auto key = trimmed(text.substr(0, equals));
        auto value = trimmed(text.substr(equals + 1));
        // Hidden is the switch of the autostart rules; GNOME's tools switch the entry off with
        // their own key instead.
        if ((key == "Hidden" && value == "true") ||
            (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return Status::requiresApproval;
    }
    return Status::enabled;
}

std::expected<void, Failure> XdgLoginItems::registerMainApplication() {
    // Success here does not mean enabled; status() tells that. In the other states the entry is
    // written afresh, which also updates a changed program path.
    if (status() == Status::requiresApproval)
        return {};
    if (executable_.empty())
        return std::unexpected(Failure::posix(ENOENT, "The program's own path is unknown"));
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    if (error)
        return std::unexpected(Failure::posix(error.value(), folder_.string()));
    std::string contents = "[Desktop Entry]\nType=Application\nName=Pomodeck Revela\nExec=" +
                           desktopEntryExec(executable_) +
                           "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
    // In the same folder, so that the rename below stays within one file system. mkstemp puts the
    // final name into this string, which the cleanup paths then use.
    std::string temporary = (folder_ / ".pomodeck-revela.desktop.XXXXXX").string();
    int fd = mkstemp(temporary.data());
    if (fd < 0)
        return std::unexpected(Failure::posix(errno, folder_.string()));
    const char* data = contents.data();
    std::size_t left = contents.size();
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Saved first, because close and unlink may change errno.
            int saved = errno;
            close(fd);
            unlink(temporary.c_str());
            return std::unexpected(Failure::posix(saved, entryPath().string()));
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    fchmod(fd, 0644);
    if (fsync(fd) != 0 || close(fd) != 0) {
        int saved = errno;
        unlink(temporary.c_str());
        return std::unexpected(Failure::posix(saved, entryPath().string()));
    }
    // Reached only with the contents flushed and closed, so the entry's name refers to the old
    // file or to the complete new one.
    if (rename(temporary.c_str(), entryPath().c_str()) != 0) {
        int saved = errno;
        unlink(temporary.c_str());
        return std::unexpected(Failure::posix(saved, entryPath().string()));
    }
    return {};
}

// A missing entry counts as success. Deleting the file also drops a Hidden=true mark, so a later
// registration writes an enabled entry.
std::expected<void, Failure> XdgLoginItems::unregisterMainApplication() {
    if (unlink(entryPath().c_str()) != 0 && errno != ENOENT)
        return std::unexpected(Failure::posix(errno, entryPath().string()));
    return {};
}

std::expected<std::optional<bool>, Failure> StatvfsVolumes::isReadOnly(const std::string& path) {
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0)
        return std::unexpected(Failure::posix(errno, path));
    return std::optional<bool>((info.f_flag & ST_RDONLY) != 0);
}

bool StatvfsVolumes::isDiskImage(const std::string& path) {
    return isOnDiskImage(path, mountInfoPath_, blockFolder_);
}

} // namespace platform::linux_desktop
