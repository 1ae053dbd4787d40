/*
 * Builds the list of volumes from the kernel's mount table and the GVfs folder, and answers
 * questions about one volume by its URL. The list is cached in volumes_: mountedVolumeURLs always
 * rebuilds it, while the name and locality queries go through find, which reuses it. A watcher on
 * the mount table drops the cache when a mount changes and then tells the owner. Names are worked
 * out on first request and are forgotten with the list.
 */
#include "platform/linux/mount_table_volumes.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>

#include "platform/files/file_contents.h"
#include "platform/linux/gio/xdg_desktop_entries.h"
#include "platform/linux/linux_paths.h"
#include "platform/text/path_text.h"
#include "platform/text/text.h"

namespace platform::linux_desktop {

namespace {

constexpr std::size_t maximumMountTableSize = 16 << 20;

Failure unreadable(const std::string& what) {
    return Failure::cocoa(cocoa::fileReadUnknown,
                          "The volume list couldn’t be read (" + what + ").");
}

Failure noSuchVolume() {
    return Failure::cocoa(cocoa::fileReadNoSuchFile, "There is no such volume.");
}

} // namespace

MountContext currentMountContext() {
    MountContext context;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_name)
        context.userName = entry->pw_name;
    context.homeFolder = homeFolder().string();
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/')
        context.runtimeFolder = runtime;
    // Read permission lets the user list a folder and execute permission lets them enter it; both
    // are required.
    context.isReadable = [](const std::string& folder) {
        return access(folder.c_str(), R_OK | X_OK) == 0;
    };
    return context;
}

MountTableVolumes::MountTableVolumes(std::string mountInfoPath, std::string labelFolder,
                                     std::function<void()> changed)
    : mountInfoPath_(std::move(mountInfoPath)), labelFolder_(std::move(labelFolder)),
      changed_(std::move(changed)) {
    // The kernel marks the table's file with an exceptional condition when a mount changes.
    watchFd_ = open(mountInfoPath_.c_str(), O_RDONLY | O_CLOEXEC);
    // Without an application object or an open file there is no watcher, and a cached list then
    // lasts until mountedVolumeURLs is called.
    if (watchFd_ >= 0 && QCoreApplication::instance()) {
        notifier_ = std::make_unique<QSocketNotifier>(watchFd_, QSocketNotifier::Exception);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
            // The cache goes first, so that a callback which queries a volume does not see the old
            // list.
            volumes_.reset();
            if (changed_)
                changed_();
        });
    }
}

MountTableVolumes::~MountTableVolumes() {
    // The notifier must go before the descriptor is closed, or it would be watching a closed
    // number that the system may hand out again.
    notifier_.reset();
    if (watchFd_ >= 0)
        close(watchFd_);
}

std::expected<void, Failure> MountTableVolumes::list() {
    // A file of /proc reports a size of 0 and is read to its end.
    auto text = readSmallRegularFile(mountInfoPath_, maximumMountTableSize);
    // Returning here leaves the earlier cached list as it was.
    if (!text)
        return std::unexpected(unreadable(mountInfoPath_));
    auto table = parseMountInfo(*text);
    auto context = currentMountContext();
    std::vector<Volume> volumes;
    // The root is listed first even when the table holds no mount for it; its mount is then unset.
    Volume root{Url::fileURLWithPath("/", true), "/", std::nullopt, true, std::nullopt};
    if (auto* mount = mountHolding(table, "/"))
        root.mount = *mount;
    volumes.push_back(std::move(root));
    for (auto& mount : visibleMounts(table, context))
        volumes.push_back({Url::fileURLWithPath(mount.mountPoint, true), mount.mountPoint, mount,
                           false, std::nullopt});
    if (auto folder = gvfsFolder(table, context)) {
        std::vector<std::string> names;
        std::error_code error;
        // An error ends the loop but not the listing: the names read so far are kept.
        for (auto it = std::filesystem::directory_iterator(*folder, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error))
            names.push_back(it->path().filename().string());
        // Directory iteration has no defined order, so sorting keeps the list stable between
        // calls.
        std::sort(names.begin(), names.end());
        for (auto& name : names) {
            auto path = *folder + "/" + name;
            // The unset mount is what later marks this entry as a GVfs location.
            volumes.push_back(
                {Url::fileURLWithPath(path, true), path, std::nullopt, false, std::nullopt});
        }
    }
    volumes_ = std::move(volumes);
    return {};
}

std::expected<std::vector<Url>, Failure> MountTableVolumes::mountedVolumeURLs() {
    if (auto listed = list(); !listed)
        return std::unexpected(listed.error());
    std::vector<Url> urls;
    for (auto& volume : *volumes_)
        urls.push_back(volume.url);
    return urls;
}

// The pointer goes into volumes_ and is valid only until the list is rebuilt or dropped.
MountTableVolumes::Volume* MountTableVolumes::find(const Url& volume) {
    if (!volumes_ && !list())
        return nullptr;
    for (auto& entry : *volumes_)
        if (entry.url == volume)
            return &entry;
    return nullptr;
}

std::optional<std::string> MountTableVolumes::nameOf(const Volume& volume) const {
    // A device label takes precedence even for the root; the guessed name and the folder's name
    // are used only without one.
    if (volume.mount)
        if (auto label = deviceLabel(volume.mount->source, labelFolder_))
            return text::lossyUtf8(*label);
    if (volume.isRoot)
        return rootGuessedName();
    auto name = path::lastPathComponent(volume.path);
    // A GVfs location is named as file managers name it, not by its folder; a device on this
    // computer keeps its folder's name when GIO does not know it.
    if (!volume.mount) {
        if (auto shown = gioMountName(volume.path))
            return shown;
        // The answer has three states, and only a definite false passes: a local or unrecognised
        // location goes on to its folder's name.
        if (isLocalGvfsLocation(name) == false)
            if (auto shown = gvfsLocationName(name))
                return shown;
    }
    if (name.empty())
        return std::nullopt;
    // Linux file names may hold any bytes, so this one is made valid UTF-8 for display.
    return text::lossyUtf8(name);
}

std::expected<std::optional<std::string>, Failure>
MountTableVolumes::volumeLocalizedName(const Url& volume) {
    auto* entry = find(volume);
    if (!entry)
        return std::unexpected(noSuchVolume());
    // The outer optional records whether the name was looked up, the inner one whether there is a
    // name. A volume without a name is therefore not looked up again.
    if (!entry->name)
        entry->name = nameOf(*entry);
    return *entry->name;
}

std::expected<std::optional<bool>, Failure> MountTableVolumes::volumeIsLocal(const Url& volume) {
    auto* entry = find(volume);
    if (!entry)
        return std::unexpected(noSuchVolume());
    if (entry->mount)
        return std::optional<bool>(isLocalFileSystemType(entry->mount->type));
    // Without a mount there is no file system type to judge by, only the folder's name; an
    // unrecognised one becomes an error, not a guess.
    auto local = isLocalGvfsLocation(path::lastPathComponent(entry->path));
    if (!local)
        return std::unexpected(
            Failure::cocoa(cocoa::fileReadUnknown, "The location’s kind is not known."));
    return std::optional<bool>(*local);
}

} // namespace platform::linux_desktop
