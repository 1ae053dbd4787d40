#include "platform/linux/gio_workspace.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
// clang-format on

#include "platform/desktop/screens.h"
#include "platform/files/file_contents.h"
#include "platform/files/file_resources.h"
#include "platform/files/file_system_path.h"
#include "platform/files/system_paths.h"
#include "platform/linux/gio/desktop_counterparts.h"
#include "platform/linux/gio/desktop_entry_panes.h"
#include "platform/linux/gio/desktop_system_paths.h"
#include "platform/linux/gio/gio_launching.h"
#include "platform/linux/gio/xdg_desktop_entries.h"
#include "platform/linux/qt_images.h"
#include "platform/linux/x11_clients.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_running_applications.h"
#include "platform/system.h"
#include "platform/text/path_text.h"
#include "platform/text/text.h"

namespace platform::linux_desktop {

namespace {

constexpr std::string_view settingsScheme = "x-apple.systempreferences";
constexpr std::string_view systemInformationIdentifier = "com.apple.SystemProfiler";
constexpr std::string_view noSuchApplication = "This system has no such application.";
constexpr std::string_view noSuchPanel = "This desktop has no such settings panel.";
// An Icon key's file, and other clients' properties, are read only up to these sizes.
constexpr std::size_t maximumIconFileSize = 1 << 20;
// In points: at a scale of 1.5 an icon is 24 pixels wide.
constexpr int iconPoints = 16;

// Schemes ignore case, so the URL's is lowered to meet the lower-case constant.
bool isSettingsURL(const Url& url) {
    return text::lower(url.scheme()) == settingsScheme;
}

// Links are followed, so a dangling one does not exist; nor does a path that stat fails on for
// another reason, such as a folder that may not be searched.
bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

// The services are held by reference and must outlive the workspace. The icon settings made here
// are Qt's own statics and hold for the whole process.
GioWorkspace::GioWorkspace(Services services)
    : services_(std::move(services)), context_(std::make_unique<QObject>()) {
    // The theme is looked for in the XDG data folders (without a desktop's platform theme, Qt
    // would look in its resources only), with Adwaita where the theme has no such icon.
    QStringList paths = QIcon::themeSearchPaths();
    for (auto& folder : xdgDataFolders()) {
        auto icons = QString::fromStdString((folder / "icons").string());
        if (!paths.contains(icons))
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackSearchPaths(QIcon::fallbackSearchPaths() << "/usr/share/pixmaps");
    QIcon::setFallbackThemeName("Adwaita");
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName("Adwaita");
}

// Defined here because the header only declares X11Clients and QObject, and unique_ptr needs the
// full types to destroy them.
GioWorkspace::~GioWorkspace() = default;

std::string GioWorkspace::failureName(const Url& url) {
    if (isSettingsURL(url))
        return "Settings";
    if (!url.isFileURL())
        return url.string();
    auto path = fileSystemPath(url);
    if (auto* fixed = fixedApplication(path))
        return std::string(fixed->name);
    if (isDesktopEntryName(path))
        for (auto& entry : services_.entries.entries())
            if (entry.file == path && !entry.name.empty())
                return entry.name;
    if (auto values = fileResourceValues(url)) {
        if (values->localizedName && !values->localizedName->empty())
            return *values->localizedName;
        if (values->volumeLocalizedName && !values->volumeLocalizedName->empty())
            return *values->volumeLocalizedName;
    }
    auto last = url.lastPathComponent();
    return last.empty() ? url.path() : last;
}

// The completion goes through the queue instead of being called directly. An empty one posts
// nothing.
void GioWorkspace::finish(Completion completion, std::optional<std::string> failure) {
    if (completion)
        services_.queue.post([completion = std::move(completion), failure = std::move(failure)] {
            completion(failure);
        });
}

// The verb is a participle that completes the sentence: "notes.txt" and "opened" give “notes.txt”
// could not be opened.
void GioWorkspace::report(const std::string& name, const std::string& verb,
                          const std::string& failure) {
    services_.application.activate();
    services_.alerts.runModal({"“" + name + "” could not be " + verb + ".", failure, {"OK"}});
}

std::optional<std::string> GioWorkspace::open(const Url& url, std::string& name) {
    name = failureName(url);
    if (isSettingsURL(url)) {
        auto identifier = settingsPaneIdentifier(url);
        if (!identifier)
            return std::string(noSuchPanel);
        auto opened = services_.panes.openPanel(*identifier);
        return opened ? std::nullopt : std::optional(opened.error().description);
    }
    if (!url.isFileURL())
        return launchDefaultForURI(url.string());
    auto path = fileSystemPath(url);
    if (!exists(path) && fixedApplication(path))
        return std::string(noSuchApplication);
    if (launchesAsApplication(path, xdgDataFolders())) {
        if (bringForwardIfRunning(url))
            return std::nullopt;
        return launchDesktopEntry(path);
    }
    return launchDefaultForURI(url.string());
}

bool GioWorkspace::bringForwardIfRunning(const Url& url) {
    // As a desktop's launcher does: a second instance would only add windows.
    if (!services_.running)
        return false;
    for (auto& application : services_.running->runningApplications())
        if (application.bundleURL == url &&
            application.activationPolicy == ActivationPolicy::regular) {
            services_.running->openApplication(url, {.activates = true});
            return true;
        }
    return false;
}

void GioWorkspace::openURL(const Url& url, Completion completion) {
    std::string name;
    auto failure = open(url, name);
    if (failure)
        report(name, "opened", *failure);
    finish(std::move(completion), failure);
}

void GioWorkspace::activateFileViewerSelectingURLs(const std::vector<Url>& urls,
                                                   Completion completion) {
    // Nothing to show counts as success.
    if (urls.empty())
        return finish(std::move(completion), std::nullopt);
    // A copy, because the reply arrives after this call has returned and the caller's list may be
    // gone.
    auto first = urls.front();
    // Without a file manager on the bus, the folder that holds the first file opens.
    auto fallBack = [this, first](Completion done) {
        std::optional<std::string> failure;
        if (!first.isFileURL()) {
            failure = "It is not a file.";
        } else {
            // For /home/a/b.txt this opens /home/a.
            auto folder = path::deletingLastPathComponent(fileSystemPath(first));
            failure = launchDefaultForURI(Url::fileURLWithPath(folder, true).string());
        }
        if (failure)
            report(failureName(first), "shown", *failure);
        finish(std::move(done), failure);
    };
    auto bus = services_.sessionBus();
    if (!bus.isConnected())
        return fallBack(std::move(completion));
    QStringList uris;
    for (auto& url : urls)
        uris << QString::fromStdString(url.string());
    auto call = QDBusMessage::createMethodCall("org.freedesktop.FileManager1",
                                               "/org/freedesktop/FileManager1",
                                               "org.freedesktop.FileManager1", "ShowItems");
    // The second argument is the startup ID that ShowItems takes.
    call << uris << QString();
    // No reply within 5000 milliseconds counts as an error and leads to the fallback. As a child
    // of the context, the watcher is destroyed with the workspace; the handler, which uses this,
    // then does not run, and neither does the completion.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), context_.get());
    // The completion is moved into the handler and out again on one of its two paths, which is why
    // the lambda is mutable.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [fallBack, completion = std::move(completion),
                      this](QDBusPendingCallWatcher* finished) mutable {
                         // Deleted later, since the watcher is still emitting the signal that runs
                         // this handler.
                         finished->deleteLater();
                         if (finished->isError())
                             fallBack(std::move(completion));
                         else
                             this->finish(std::move(completion), std::nullopt);
                     });
}

std::optional<Url>
GioWorkspace::urlForApplicationWithBundleIdentifier(std::string_view identifier) {
    if (identifier.empty() || identifier.find('/') != std::string_view::npos ||
        identifier.starts_with("."))
        return std::nullopt;
    // The system's information application is the desktop's own.
    if (identifier == systemInformationIdentifier) {
        auto found = findCounterpart(SystemPlace::systemInformation, xdgApplicationFolders(),
                                     xdgCurrentDesktops());
        return found ? std::optional(Url::fileURLWithPath(found->entry.string(), false))
                     : std::nullopt;
    }
    // The one file that can hold the ID, in the first folder that has it: no walk of every entry.
    std::string id = std::string(identifier) + ".desktop";
    for (auto& folder : xdgApplicationFolders()) {
        auto file = desktopEntryFile(folder, id);
        if (!file)
            continue;
        auto data = readSmallRegularFile(*file, maximumDesktopEntrySize);
        if (!data)
            return std::nullopt;
        auto reading = readDesktopEntry(*data, {id, *file});
        if (reading.kind != DesktopEntryReading::Kind::application)
            return std::nullopt;
        return Url::fileURLWithPath(reading.entry.file, false);
    }
    return std::nullopt;
}

std::optional<Url> GioWorkspace::urlForApplicationToOpenURL(const Url& url) {
    std::optional<std::string> file;
    if (url.isFileURL()) {
        auto path = fileSystemPath(url);
        std::error_code error;
        // The type comes from the name and from whether the path is a folder, not from the
        // contents. With the error code, a missing path counts as a file instead of throwing.
        file = defaultApplicationForType(
            contentTypeOfName(path, std::filesystem::is_directory(path, error)));
    } else {
        file = defaultApplicationForScheme(text::lower(url.scheme()));
    }
    if (!file)
        return std::nullopt;
    return Url::fileURLWithPath(*file, false);
}

// The returned reference stays valid as more types are added, because a map does not move its
// elements.
const std::vector<std::string>& GioWorkspace::iconNamesOfType(const std::string& contentType) {
    auto it = typeIconNames_.find(contentType);
    if (it == typeIconNames_.end())
        it = typeIconNames_.emplace(contentType, contentTypeIconNames(contentType)).first;
    return it->second;
}

// The key holds the scale in hundredths and then the names in order, so {"a", "b"} at 1.25 is
// "125\na\nb". A change of scale thus makes new images instead of reusing ones of the wrong size.
std::optional<Image> GioWorkspace::themeIcon(const std::vector<std::string>& names) {
    double scale = screens().backingScaleFactor();
    std::string key = std::to_string(static_cast<int>(scale * 100));
    for (auto& name : names)
        key += "\n" + name;
    if (auto it = themeIcons_.find(key); it != themeIcons_.end())
        return it->second;
    std::optional<Image> image;
    for (auto& name : names) {
        auto icon = QIcon::fromTheme(QString::fromStdString(name));
        if (icon.isNull())
            continue;
        // The size is in points: at a scale of 2 this asks for 32 pixels. The ratio is read back
        // from the image, as the pixmap carries it.
        auto pixels = icon.pixmap(QSize(iconPoints, iconPoints), scale).toImage();
        if (pixels.isNull())
            continue;
        image = imageFromQImage(pixels, pixels.devicePixelRatio());
        break;
    }
    // A miss is stored too, so names the theme lacks are not searched for again.
    return themeIcons_[key] = image;
}

std::optional<Image> GioWorkspace::iconFile(const std::string& path) {
    auto data = readSmallRegularFile(path, maximumIconFileSize);
    if (!data)
        return std::nullopt;
    // Qt works out the format from the bytes. The size limit of 1048576 keeps the cast to int in
    // range.
    auto image = QImage::fromData(reinterpret_cast<const uchar*>(data->data()),
                                  static_cast<int>(data->size()));
    if (image.isNull())
        return std::nullopt;
    double scale = screens().backingScaleFactor();
    int pixels = static_cast<int>(iconPoints * scale);
    // The longer side is fitted and the shape kept: at a scale of 1.5, a 48 by 24 image becomes 24
    // by 12.
    image = image.scaled(pixels, pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return imageFromQImage(image, scale);
}

std::optional<Image> GioWorkspace::iconForFile(const std::string& path) {
    auto type = fileTypeAt(path);
    return type ? iconForExistingFile(path, *type) : std::nullopt;
}

std::optional<Image> GioWorkspace::iconForExistingFile(const std::string& path, FileType type) {
    if (type == FileType::directory) {
        if (!specialFolders_)
            specialFolders_ = specialFolderIcons();
        auto normal = normalizedFolderPath(path);
        for (auto& [folder, icon] : *specialFolders_)
            if (folder == normal)
                return themeIcon({icon, "folder"});
        return themeIcon(iconNamesOfType(folderContentType));
    }
    if (type == FileType::regularFile && isDesktopEntryName(path)) {
        if (auto data = readSmallRegularFile(path, maximumDesktopEntrySize)) {
            auto icon = desktopEntryIcon(*data);
            std::optional<Image> image;
            if (icon.file)
                image = iconFile(*icon.file);
            else if (icon.name)
                image = themeIcon({*icon.name});
            if (image)
                return image;
        }
    }
    return themeIcon(iconNamesOfType(contentTypeOfName(path, false)));
}

std::optional<Image> GioWorkspace::iconForContentType(const std::string& identifier) {
    return themeIcon(iconNamesOfType(identifier));
}

std::optional<ContentType> GioWorkspace::contentTypeWithTag(std::string_view, std::string_view) {
    return std::nullopt;
}

std::optional<Image> GioWorkspace::namedImage(NamedImage name) {
    switch (name) {
    case NamedImage::computer:
        return themeIcon({"computer"});
    case NamedImage::network:
        return themeIcon({"network-workgroup"});
    case NamedImage::networkSettings:
        return themeIcon({"preferences-system-network", "network-wired"});
    }
    return std::nullopt;
}

std::optional<FrontmostApplication> GioWorkspace::frontmostApplication() {
    auto& x11 = services_.x11;
    if (!x11.display())
        return std::nullopt;
    // Made at first use, once a display is known to be there. It works on the Xlib display's own
    // connection, so it depends on that display staying open.
    if (!clients_)
        clients_ =
            std::make_unique<X11Clients>(XGetXCBConnection(x11.display()), x11.screenNumber());
    auto active = clients_->readRoot().activeWindow;
    // Window 0 is X's None, which a window manager sets when no window is active.
    if (!active || *active == 0)
        return std::nullopt;
    auto read = clients_->read({&*active, 1}, X11Clients::process | X11Clients::windowClass);
    // The window can close between the two reads, and without a process there is nothing to
    // report.
    if (read.empty() || !read.front().processIdentifier)
        return std::nullopt;
    auto& client = read.front();
    std::vector<WindowClass> windows;
    if (client.windowClass)
        windows.push_back(*client.windowClass);
    // The window class, when there is one, helps to match the process to an entry. Without a match
    // the process and name are still returned, just without a bundle URL.
    auto found =
        processApplication(*client.processIdentifier, windows, services_.entries.entries());
    FrontmostApplication application;
    application.processIdentifier = *client.processIdentifier;
    application.localizedName = found.name;
    if (found.entry)
        application.bundleURL = Url::fileURLWithPath(found.entry->file, false);
    return application;
}

// kill takes 0 as the caller's own group, -1 as every process it may signal and any other negative
// number as a group, so everything up to 1 is refused.
bool GioWorkspace::forceTerminate(std::int32_t processIdentifier) {
    // Never a process group, the init process or the program itself.
    if (processIdentifier <= 1 || processIdentifier == ::getpid())
        return false;
    // Success means that the signal was sent; the process may take a moment to go.
    return ::kill(processIdentifier, SIGKILL) == 0;
}

bool GioWorkspace::isAccessibilityTrusted() {
    auto& x11 = services_.x11;
    if (!x11.display())
        return false;
    // Only whether the property can be read counts, not which windows it lists.
    return x11.cardinals(x11.root(), x11.atom("_NET_CLIENT_LIST"), XA_WINDOW).has_value();
}

} // namespace platform::linux_desktop
