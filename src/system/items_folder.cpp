/*
 * Puts links to files and folders into one folder under names that are still free. addItems runs
 * addItemsNow on the background queue and hands its result to the completion on the main queue.
 * For each URL addItemsNow derives a display name, turns it into a file name, lists numbered
 * variants of that and claims the first one it can create. A failed item is recorded and the rest
 * go on; only a folder that cannot be made ends the whole request.
 */
#include "system/items_folder.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include "platform/files/bookmark.h"
#include "platform/files/file_resources.h"
#include "platform/files/file_system_path.h"
#include "platform/files/item_link.h"
#include "platform/main_queue.h"
#include "platform/text/path_text.h"

namespace bridges {

namespace {

// The highest number appended to a name. The plain name counts as the first, so together with the
// numbers 2 to 1000 there are a thousand candidates, as errorDescription says.
constexpr int maximumVariant = 1000;

// lstat does not follow symbolic links, so a link whose target is gone still occupies its name.
// Any failure of lstat reads as absent, even one with another cause; addItemsNow then learns the
// truth when it writes.
bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The name must contain no slash, or the path would lead into another folder; makeFileName sees to
// that for new items.
std::string inFolder(const platform::Url& folder, const std::string& name) {
    auto path = platform::fileSystemPath(folder);
    if (!path.ends_with('/'))
        path.push_back('/');
    return path + name;
}

} // namespace

std::string ItemsFolder::Failure::errorDescription() const {
    return "The folder already holds a thousand items called \u201C" + noAvailableName + "\u201D.";
}

// Returns the failure text, or nothing on success. Missing parent folders are created too, and a
// folder that already exists is no error.
std::optional<std::string> ItemsFolder::createFolder(const platform::Url& folder) {
    std::error_code error;
    std::filesystem::path path(platform::fileSystemPath(folder));
    std::filesystem::create_directories(path, error);
    if (error)
        return platform::Failure::posix(error.value(), path.string()).description;
    // Covers a path occupied by something other than a folder. is_directory follows symbolic
    // links, so a link to a folder is accepted.
    if (!std::filesystem::is_directory(path, error))
        return platform::Failure::posix(ENOTDIR, path.string()).description;
    return std::nullopt;
}

std::string ItemsFolder::makeDisplayName(const platform::Url& url) {
    auto last = url.lastPathComponent();
    // The root folder has no name of its own, so "/" goes on to the volume's name, then the
    // localized name and at last "Untitled".
    if (!last.empty() && last != "/")
        return last;
    auto values = platform::fileResourceValues(url);
    if (!values)
        return "Untitled";
    if (values->volumeLocalizedName && !values->volumeLocalizedName->empty())
        return *values->volumeLocalizedName;
    if (values->localizedName && !values->localizedName->empty())
        return *values->localizedName;
    return "Untitled";
}

std::string ItemsFolder::makeFileName(const std::string& displayName) {
    // "." and ".." stand for the folder itself and its parent and cannot name a new file.
    if (displayName.empty() || displayName == "." || displayName == "..")
        return "Untitled";
    std::string name = displayName;
    // A slash would split the path and a zero byte would end it early in lstat, so "a/b" becomes
    // "a-b".
    for (auto& c : name)
        if (c == '/' || c == '\0')
            c = '-';
    return name;
}

std::vector<std::string> ItemsFolder::candidateNames(const std::string& name) {
    std::vector<std::string> names{name};
    auto extension = platform::path::pathExtension(name);
    // The extra 1 removes the dot: "report.pdf" has 10 characters, less 3 and 1 leaves "report",
    // and the variants run "report 2.pdf", "report 3.pdf". Without an extension "notes" becomes
    // "notes 2".
    auto base = extension.empty() ? name : name.substr(0, name.size() - extension.size() - 1);
    for (int n = 2; n <= maximumVariant; ++n)
        names.push_back(extension.empty() ? name + " " + std::to_string(n)
                                          : base + " " + std::to_string(n) + "." + extension);
    return names;
}

bool ItemsFolder::itemExists(const platform::Url& url) {
    return exists(platform::fileSystemPath(url));
}

// The answer holds only for the moment of the look, as nothing is created to reserve the name. No
// value means that all thousand candidates are taken.
std::optional<platform::Url> ItemsFolder::findFreeItemURL(const std::string& name,
                                                          const platform::Url& folder) {
    for (const auto& candidate : candidateNames(name)) {
        auto path = inFolder(folder, candidate);
        if (!exists(path))
            return platform::Url::fileURLWithPath(path, false);
    }
    return std::nullopt;
}

// Each URL ends up exactly once in the result, in added or in problems, unless the folder itself
// fails. addItems calls this on the background queue, so it must not touch state that belongs to
// the main thread.
ItemsFolder::AddResult ItemsFolder::addItemsNow(const std::vector<platform::Url>& urls,
                                                const platform::Url& folder) {
    AddResult result;
    if (auto failure = createFolder(folder)) {
        result.folderFailure = failure;
        return result;
    }
    for (const auto& url : urls) {
        auto name = makeDisplayName(url);
        // Two names are in use: the file gets the cleaned one, while problems are reported under
        // the display name the user knows.
        auto candidates = candidateNames(makeFileName(name));
        auto free = std::ranges::find_if(candidates, [&](const std::string& candidate) {
            return !exists(inFolder(folder, candidate));
        });
        if (free == candidates.end()) {
            result.problems.push_back({name, Failure{name}.errorDescription()});
            continue;
        }
        // Made before any file is created, so an item without a bookmark leaves nothing behind in
        // the folder.
        auto bookmark = platform::makeBookmarkData(url);
        if (!bookmark) {
            result.problems.push_back({name, bookmark.error().description});
            continue;
        }
        auto target = platform::fileSystemPath(url);
        // Each candidate is claimed by creating it: a name that another request or program
        // takes after the search moves on to the next one, and nothing is overwritten.
        std::optional<platform::Url> written;
        // Stays empty when every remaining candidate turned out to be taken; the report below then
        // falls back to the text about a thousand items.
        std::optional<std::string> reason;
        // Starts at the name found free. If "a 2.txt" was free but has been taken since, the next
        // attempt is "a 3.txt".
        for (auto candidate = free; candidate != candidates.end(); ++candidate) {
            auto path = inFolder(folder, *candidate);
            auto outcome = platform::writeItemLink(path, target, *bookmark);
            if (outcome) {
                written = platform::Url::fileURLWithPath(path, false);
                break;
            }
            // Only "already exists" moves on to the next name. The domain is compared as well,
            // because the same number means something else in another domain. Other errors, such
            // as a full disk, would probably repeat for each name, so they end the attempt.
            if (outcome.error().domain != platform::posixErrorDomain ||
                outcome.error().code != EEXIST) {
                reason = outcome.error().description;
                break;
            }
        }
        if (written)
            result.added.push_back(*written);
        else
            result.problems.push_back({name, reason.value_or(Failure{name}.errorDescription())});
    }
    return result;
}

void ItemsFolder::addItems(std::vector<platform::Url> urls, platform::Url folder,
                           std::function<void(AddResult)> completion) {
    // The arguments are moved into the task, which outlives this call. It is mutable so that the
    // completion can be moved on into the second task.
    platform::background().run([urls = std::move(urls), folder = std::move(folder),
                                completion = std::move(completion)]() mutable {
        auto result = addItemsNow(urls, folder);
        // The completion runs on the main queue, so callers may use main-thread state such as
        // alerts in it.
        platform::mainQueue().post(
            [result = std::move(result), completion = std::move(completion)]() mutable {
                completion(std::move(result));
            });
    });
}

} // namespace bridges
