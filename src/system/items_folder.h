#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/url.h"

namespace bridges {

// The file work of adding items to the items folder: one link to each item (item_link.h), under
// a free name. Nothing here keeps state; addItems works off the main thread.
struct ItemsFolder {
    // One item that could not be added: its display name and why.
    struct Problem {
        std::string name;
        std::string reason;
        friend bool operator==(const Problem&, const Problem&) = default;
    };
    // The name and every numbered variant up to 1000 are taken.
    struct Failure {
        std::string noAvailableName;
        std::string errorDescription() const;
    };
    struct AddResult {
        std::vector<platform::Url> added;
        std::vector<Problem> problems;
        // Why the folder could not be created.
        std::optional<std::string> folderFailure;
    };

    // Adds the items on the background queue and hands the result to the main queue.
    static void addItems(std::vector<platform::Url> urls, platform::Url folder,
                         std::function<void(AddResult)> completion);
    // The same work, on the calling thread.
    static AddResult addItemsNow(const std::vector<platform::Url>& urls,
                                 const platform::Url& folder);

    // Creates the folder and its parents; an existing folder is no error.
    static std::optional<std::string> createFolder(const platform::Url& folder);
    // The item's last path component; for a volume's root, the volume's name, else the item's
    // name, else "Untitled".
    static std::string makeDisplayName(const platform::Url& url);
    // The display name as one safe component of a file name: "/" and NUL become "-"; "", "."
    // and ".." become "Untitled".
    static std::string makeFileName(const std::string& displayName);
    // The first of name, "base 2.ext", "base 3.ext", ... "base 1000.ext" at which nothing
    // exists in the folder; none when all are taken.
    static std::optional<platform::Url> findFreeItemURL(const std::string& name,
                                                        const platform::Url& folder);
    // Whether anything, a dangling link included, is at the URL's path.
    static bool itemExists(const platform::Url& url);

    // The candidates of findFreeItemURL in order: the name, then its numbered variants.
    static std::vector<std::string> candidateNames(const std::string& name);
};

} // namespace bridges
