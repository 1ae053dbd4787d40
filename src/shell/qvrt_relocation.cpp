#include "shell/qvrt_relocation.h"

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
    if (candidate.empty())
        return std::nullopt;
    std::filesystem::create_directories(candidate, error);
    if (error || !std::filesystem::is_directory(candidate, error))
        return std::nullopt;
    return directoryURL(candidate);
}

void clearQuarantine(const platform::Url& root) {
    for (const auto& item : ops::walkItems(platform::fileSystemPath(root)))
        ops::removeExtendedAttributes(item, quarantineAttributes);
}

void removeTemporaryFolder(const platform::Url& folder) {
    ops::removeItem(platform::fileSystemPath(folder));
}

std::expected<platform::Url, platform::Failure> copyApplication(const platform::Url& bundleURL,
                                                                const platform::Url& folder) {
    auto target = platform::fileSystemPath(folder);
    auto temporary = ops::makeItemReplacementDirectory(target);
    if (!temporary)
        return std::unexpected(temporary.error());
    auto temporaryURL = directoryURL(*temporary);
    auto source = platform::fileSystemPath(bundleURL);
    auto component = platform::path::lastPathComponent(source);
    auto staged = platform::path::appendingPathComponent(*temporary, component);
    if (auto copied = ops::copyItem(source, staged); !copied) {
        removeTemporaryFolder(temporaryURL);
        return std::unexpected(copied.error());
    }
    clearQuarantine(directoryURL(staged));
    auto destination = platform::path::appendingPathComponent(target, component);
    struct stat info {};
    auto placed = lstat(destination.c_str(), &info) == 0 ? ops::replaceItem(destination, staged)
                                                         : ops::moveItem(staged, destination);
    removeTemporaryFolder(temporaryURL);
    if (!placed)
        return std::unexpected(placed.error());
    return directoryURL(destination);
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
                                const platform::Url& folder) {
    platform::Alert alert;
    alert.style = platform::AlertStyle::informational;
    alert.messageText = relocationPrompt(name, folder);
    alert.informativeText = relocationReason(name, kind) + "\n\nCopying it to " +
                            folderPathText(folder) + " and relaunching from there fixes that" +
                            ". The copy you opened is left where it is.";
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
    auto& application = platform::application();
    application.setActivationPolicy(platform::ActivationPolicy::regular);
    application.activate();
    if (runAlert(relocationAlert(name, *kind, *folder)) != 0)
        return false;
    auto copy = copyApplication(bundleURL, *folder);
    if (!copy) {
        platform::Alert failure;
        failure.style = platform::AlertStyle::warning;
        failure.messageText =
            "\u201C" + name + "\u201D could not be copied to " + folderPathText(*folder) + ".";
        failure.informativeText = copy.error().description;
        runAlert(failure);
        return false;
    }
    relaunchCopy(*copy);
    return true;
}

} // namespace shell
