/*
 * Turns a stored file reference into a file URL, and builds such a reference from a URL. resolve()
 * falls back from the bookmark to the stored path and then to the relocation folders, and reports
 * with the URL whether the stored data should be rewritten. It changes nothing itself: a caller
 * that wants a refreshed location has to store one, which forFileURL() can build. Equality and
 * hash() cover the same three fields and must change together.
 */
#include "model/item_location.h"

#include <sys/stat.h>

#include "model/hashing.h"
#include "platform/files/bookmark.h"
#include "platform/files/file_resources.h"
#include "platform/files/system_paths.h"
#include "platform/text/path_text.h"
#include "platform/text/text.h"

namespace model {

namespace {

// A path holding a NUL byte names no file: the system call would stop at the NUL and look at
// another one.
bool fileExists(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a link whose target is gone counts as missing; a folder
    // counts as existing.
    return !path.empty() && path.find('\0') == std::string::npos && stat(path.c_str(), &info) == 0;
}

} // namespace

std::optional<std::pair<platform::Url, ItemLocation::Resolution>> ItemLocation::resolve() const {
    using Source = Resolution::Source;
    if (bookmark) {
        // A bookmark that fails to resolve falls through to the path; a stale one still gives its
        // URL but asks for a refresh.
        if (auto resolved = platform::resolveBookmarkData(*bookmark))
            return std::pair{resolved->url, resolved->isStale
                                                ? Resolution::needsRefresh(Source::storedPath)
                                                : Resolution::bookmark()};
    }
    if (!path)
        return std::nullopt;
    if (fileExists(*path))
        return std::pair{platform::Url::fileURLWithPath(*path),
                         Resolution::needsRefresh(Source::storedPath)};
    // A last component that names no file of its own would find the folder itself or its parent.
    auto name = platform::path::lastPathComponent(*path);
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    // Only the name is matched and the first folder holding it wins: for a missing /Old/X.app,
    // /Applications/X.app is taken before /Applications/Utilities/X.app.
    for (auto folder : relocationFolders) {
        auto candidate = platform::path::appendingPathComponent(platform::systemPath(folder), name);
        if (fileExists(candidate))
            return std::pair{platform::Url::fileURLWithPath(candidate),
                             Resolution::needsRefresh(Source::relocated)};
    }
    return std::nullopt;
}

ItemLocation ItemLocation::forFileURL(const platform::Url& fileURL) {
    ItemLocation location;
    // Without bookmark data the location can still resolve through its path.
    if (auto data = platform::makeBookmarkData(fileURL))
        location.bookmark = std::move(*data);
    location.path = normalizedPath(fileURL);
    location.displayName = fileURL.lastPathComponent();
    return location;
}

bool operator==(const ItemLocation& a, const ItemLocation& b) {
    return a.bookmark == b.bookmark && equalTexts(a.path, b.path) &&
           equalTexts(a.displayName, b.displayName);
}

std::size_t ItemLocation::hash() const {
    std::size_t seed = bookmark ? 1 : 0;
    if (bookmark)
        for (auto byte : *bookmark)
            hashCombine(seed, byte);
    hashText(seed, path);
    hashText(seed, displayName);
    return seed;
}

std::string normalizedPath(const platform::Url& url) {
    auto path = url.path();
    if (path.size() < 2 || !path.ends_with("/"))
        return path;
    // "/a//" becomes "/a", while "//" stops at "/" because the first character is kept.
    while (path.size() > 1 && path.ends_with("/"))
        path.pop_back();
    return path;
}

std::optional<std::string> fileDisplayName(const platform::Url& fileURL) {
    std::optional<std::string> candidates[3];
    if (auto values = platform::fileResourceValues(fileURL)) {
        candidates[0] = values->localizedName;
        candidates[1] = values->volumeLocalizedName;
    }
    candidates[2] = fileURL.lastPathComponent();
    // With the names "/", "Data" and "/", the result is "Data".
    for (auto& candidate : candidates)
        if (candidate && !candidate->empty() && *candidate != "/")
            return candidate;
    return std::nullopt;
}

} // namespace model
