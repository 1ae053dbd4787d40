#include "shell/qvrt_relocation.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/desktop/application_launcher.h"
#include "platform/files/file_operations.h"
#include "platform/files/file_system_path.h"
#include "platform/files/home_directory.h"
#include "platform/files/system_paths.h"
#include "platform/files/volumes.h"
#include "platform/main_queue.h"
#include "platform/system.h"
#include "platform/text/path_text.h"
#include "platform/text/text.h"
#include "platform/ui/application.h"
#include "system/items_folder.h"

namespace shell {

namespace ops = platform::file_operations;

namespace {

// The freedesktop attributes that mark a file as downloaded from elsewhere.
const std::vector<std::string> quarantineAttributes{"user.xdg.origin.url", "user.xdg.referrer.url"};

int runAlert(const platform::Alert& alert) {
    return platform::facility<platform::AlertPresenter>().runModal(alert);
}

platform::Url directoryURL(const std::string& path) {
    return platform::Url::fileURLWithPath(path, true);
}

// Whether the folder is there, or can be made: the nearest of its parents that exists is a
// folder this account can write in.
bool folderCanBeMade(const std::filesystem::path& folder) {
    std::error_code error;
    if (std::filesystem::exists(folder, error))
        return std::filesystem::is_directory(folder, error);
    for (auto parent = folder.parent_path();; parent = parent.parent_path()) {
        if (std::filesystem::exists(parent, error))
            return std::filesystem::is_directory(parent, error) &&
                   faccessat(AT_FDCWD, parent.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
        if (parent == parent.parent_path())
            return false;
    }
}

void showCopyFailure(const std::string& name, const platform::Url& folder,
                     const platform::Failure& failure) {
    platform::Alert alert;
    alert.style = platform::AlertStyle::warning;
    alert.messageText =
        "\u201C" + name + "\u201D could not be copied to " + folderPathText(folder) + ".";
    alert.informativeText = failure.description;
    runAlert(alert);
}

} // namespace

bool isTestEnvironment(const Environment& environment) {
    for (auto key : {"XCTestBundlePath", "XCTestSessionIdentifier", "XCTestConfigurationFilePath"})
        if (environment.contains(key))
            return true;
    return false;
}

std::string applicationName(const platform::Url& bundleURL) {
    auto last = platform::path::lastPathComponent(platform::fileSystemPath(bundleURL));
    if (platform::path::pathExtension(last) == "app")
        return platform::path::deletingPathExtension(last);
    return last;
}

std::string folderPathText(const platform::Url& folder) {
    return platform::fileSystemPath(folder);
}

// The path is tested first, so a bundle under "/AppTranslocation/" counts as translocated even
// when its volume is a disk image too. No kind means that the program may stay where it is.
std::optional<RelocationKind> relocationKind(const platform::Url& bundleURL) {
    if (bundleURL.path().contains("/AppTranslocation/"))
        return RelocationKind::translocated;
    if (isDiskImageVolume(bundleURL))
        return RelocationKind::diskImage;
    return std::nullopt;
}

bool isDiskImageVolume(const platform::Url& bundleURL) {
    return platform::volumes().isDiskImage(platform::fileSystemPath(bundleURL));
}

std::optional<platform::Url> applicationsFolder() {
    std::error_code error;
    auto system = platform::systemPath("/opt");
    auto user = platform::homeDirectory() + "/Applications";
    bool systemUsable = std::filesystem::is_directory(system, error) &&
                        faccessat(AT_FDCWD, system.c_str(), W_OK, AT_EACCESS) == 0;
    std::string candidate = systemUsable ? system : user;
    if (candidate.empty() || !folderCanBeMade(candidate))
        return std::nullopt;
    return directoryURL(candidate);
}

void clearQuarantine(const platform::Url& root) {
    for (const auto& item : ops::walkItems(platform::fileSystemPath(root)))
        ops::removeExtendedAttributes(item, quarantineAttributes);
}

std::expected<CopyPlace, platform::Failure> copyPlace(const platform::Url& bundleURL,
                                                      const platform::Url& folder) {
    auto source = platform::fileSystemPath(bundleURL);
    auto target = platform::fileSystemPath(folder);
    auto component = platform::path::lastPathComponent(source);
    auto identifier = ops::installedProgramIdentifier(source);
    for (const auto& name : bridges::ItemsFolder::candidateNames(component)) {
        auto path = platform::path::appendingPathComponent(target, name);
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            // A folder that is yet to be made holds nothing.
            if (errno == ENOENT)
                return CopyPlace{path, false, name != component};
            return std::unexpected(platform::Failure::posix(errno, path));
        }
        if (identifier && ops::installedProgramIdentifier(path) == identifier)
            return CopyPlace{path, true, name != component};
    }
    return std::unexpected(platform::Failure{platform::posixErrorDomain, EEXIST,
                                             folderPathText(folder) +
                                                 " already holds a thousand items called \u201C" +
                                                 component + "\u201D."});
}

std::expected<platform::Url, platform::Failure> copyApplication(const platform::Url& bundleURL,
                                                                const platform::Url& folder) {
    auto target = platform::fileSystemPath(folder);
    std::error_code error;
    std::filesystem::create_directories(target, error);
    if (error)
        return std::unexpected(platform::Failure::posix(error.value(), target));
    auto place = copyPlace(bundleURL, folder);
    if (!place)
        return std::unexpected(place.error());
    auto temporary = ops::makeItemReplacementDirectory(target);
    if (!temporary)
        return std::unexpected(temporary.error());
    auto source = platform::fileSystemPath(bundleURL);
    auto staged = platform::path::appendingPathComponent(*temporary,
                                                         platform::path::lastPathComponent(source));
    if (auto copied = ops::copyItem(source, staged); !copied) {
        ops::removeStagingFolder(*temporary, staged);
        return std::unexpected(copied.error());
    }
    clearQuarantine(directoryURL(staged));
    auto placed = place->replacesEarlierCopy ? ops::replaceItem(place->path, staged)
                                             : ops::moveItem(staged, place->path);
    ops::removeStagingFolder(*temporary, staged);
    if (!placed)
        return std::unexpected(placed.error());
    return directoryURL(place->path);
}

void relaunchCopy(const platform::Url& copy) {
    platform::applicationLauncher().openNewInstance(
        copy, [copy](std::optional<platform::Failure> failure) {
            // The launcher answers on the main queue; the alert and the end come on a later
            // turn, as a task of their own.
            platform::mainQueue().post([copy, failure] {
                if (failure) {
                    auto path = platform::fileSystemPath(copy);
                    platform::Alert alert;
                    alert.style = platform::AlertStyle::warning;
                    alert.messageText = "\u201C" + applicationName(copy) +
                                        "\u201D could not be opened after copying.";
                    alert.informativeText = failure->description + " Open the copy in " +
                                            platform::path::deletingLastPathComponent(path) + ".";
                    runAlert(alert);
                }
                // Reached with and without a failure: the caller has already stopped start-up, so
                // this process has nothing left to run.
                platform::application().terminate();
            });
        });
}

std::string relocationPrompt(const std::string& name, const platform::Url& folder) {
    return "Copy " + name + " to " + folderPathText(folder) + "?";
}

std::string relocationReason(const std::string& name, RelocationKind kind) {
    bool translocated = kind == RelocationKind::translocated;
    std::string first =
        translocated ? name + " is running from the read-only copy macOS makes when an app is "
                              "opened from the folder it was downloaded to."
                     : name + " is running from a disk image.";
    std::string consequence = translocated ? "The copy is thrown away when it quits."
                                           : "It quits as soon as the image is ejected.";
    return first + " " + consequence;
}

platform::Alert relocationAlert(const std::string& name, RelocationKind kind,
                                const platform::Url& folder, const CopyPlace& place) {
    platform::Alert alert;
    alert.style = platform::AlertStyle::informational;
    alert.messageText = relocationPrompt(name, folder);
    alert.informativeText = relocationReason(name, kind) + "\n\nCopying it to " +
                            folderPathText(folder) + " and relaunching from there fixes that" +
                            ". The copy you opened is left where it is.";
    auto placeName = platform::path::lastPathComponent(place.path);
    if (place.replacesEarlierCopy)
        alert.informativeText += " The earlier copy \u201C" + placeName + "\u201D in " +
                                 folderPathText(folder) + " is replaced.";
    else if (place.ownNameTaken)
        alert.informativeText += " Something else there has its name, so the copy is named \u201C" +
                                 placeName + "\u201D.";
    alert.buttons = {"Copy to Applications Folder", "Not Now"};
    alert.keyEquivalents = {"", "\x1b"};
    return alert;
}

bool relocateIfNeeded(const platform::Url& bundleURL, const Environment& environment) {
    if (isTestEnvironment(environment))
        return false;
    auto kind = relocationKind(bundleURL);
    if (!kind)
        return false;
    auto name = applicationName(bundleURL);
    auto folder = applicationsFolder();
    if (!folder)
        return false;
    auto place = copyPlace(bundleURL, *folder);
    auto& application = platform::application();
    application.setActivationPolicy(platform::ActivationPolicy::regular);
    application.activate();
    // With no place for the copy there is nothing to offer, only the reason.
    if (!place) {
        showCopyFailure(name, *folder, place.error());
        return false;
    }
    if (runAlert(relocationAlert(name, *kind, *folder, *place)) != 0)
        return false;
    auto copy = copyApplication(bundleURL, *folder);
    if (!copy) {
        showCopyFailure(name, *folder, copy.error());
        return false;
    }
    relaunchCopy(*copy);
    return true;
}

} // namespace shell
