#include "shell/launch_steps.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "menu/folder_listing.h"
#include "platform/defaults/bundle.h"
#include "platform/desktop/services.h"
#include "platform/desktop/transfer_item.h"
#include "shell/updater/qvrt_updater.h"
#include "system/add_to_items_service.h"
#include "system/read_only_volume.h"

extern char** environ;

namespace shell {

namespace {

void printError(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

} // namespace

std::optional<platform::ServiceRequest>
launchServiceRequest(const std::vector<std::string>& arguments) {
    auto option = std::find(arguments.begin(), arguments.end(), addToItemsOption);
    if (option == arguments.end())
        return std::nullopt;
    std::vector<platform::Url> urls;
    // Everything after the first occurrence of the option is taken as a file, even a second copy
    // of the option.
    for (auto it = option + 1; it != arguments.end(); ++it) {
        if (it->empty())
            continue;
        std::error_code error;
        // Made absolute here, since a running copy that receives the request may have another
        // working directory. The path need not exist: is_directory then gives false and it is
        // listed as a file.
        auto absolute = std::filesystem::absolute(*it, error);
        if (error)
            continue;
        bool folder = std::filesystem::is_directory(absolute, error);
        urls.push_back(platform::Url::fileURLWithPath(absolute.string(), folder));
    }
    auto list = platform::uriList(urls);
    // Only the list is dropped when it is too large; the request itself is still returned, so the
    // launch does not pass for one without the option.
    if (list.size() > platform::maximumServicesRequestSize)
        list.clear();
    return platform::ServiceRequest{std::string(bridges::AddToItemsService::message), list};
}

std::optional<int> claimWithServiceRequest(std::function<void()> onActivate,
                                           const platform::ServiceRequest& request) {
    auto& channel = platform::singleInstance();
    std::optional<std::string> error;
    auto claim = channel.claim(std::move(onActivate), request, error);
    // A returned number is the exit code and ends the launch. The first and unavailable cases
    // leave the switch, and this process performs the request itself.
    switch (claim) {
    case platform::SingleInstance::Claim::handedOver:
        if (!error)
            return 0;
        printError(*error);
        return 1;
    case platform::SingleInstance::Claim::unanswered:
        printError("Pomodeck Revela is already running but did not answer.");
        return 1;
    case platform::SingleInstance::Claim::first:
    case platform::SingleInstance::Claim::unavailable:
        break;
    }
    platform::services().perform(request.message, platform::pasteboardOf(request), "",
                                 [](std::optional<std::string> answer) {
                                     if (answer)
                                         printError(*answer);
                                 });
    return std::nullopt;
}

Environment processEnvironment() {
    Environment environment;
    for (char** entry = environ; entry && *entry; ++entry) {
        std::string_view text(*entry);
        // Split at the first equals sign, so "A=b=c" gives the name "A" and the value "b=c". An
        // entry without one is skipped.
        auto equals = text.find('=');
        if (equals != std::string_view::npos)
            environment.emplace(std::string(text.substr(0, equals)),
                                std::string(text.substr(equals + 1)));
    }
    return environment;
}

bool relocateAtLaunch() {
    auto bundle = platform::mainBundle().bundleURL();
    if (!bundle)
        return false;
    return relocateIfNeeded(*bundle, processEnvironment());
}

void setServicesProviderAtLaunch() {
    auto& service = bridges::AddToItemsService::shared();
    // Set before the provider is registered, because a request may arrive from then on and needs
    // the folder.
    service.itemsFolderURL = menu::itemsFolderURL;
    platform::services().setServicesProvider(service.provider());
}

void startUpdaterAtLaunch() {
    QVRTUpdater::shared().start();
}

void noteLaunchForBetaNotice(BetaNotice& notice) {
    // A release is no beta: its launches are neither counted nor shown the notice.
    if (!isPrereleaseBuild())
        return;
    auto environment = processEnvironment();
    auto bundle = platform::mainBundle().bundleURL();
    bool readOnly = bundle && bridges::isOnReadOnlyVolume(*bundle).value_or(false);
    notice.noteLaunch(environment, readOnly);
}

} // namespace shell
