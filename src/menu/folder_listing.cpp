#include "menu/folder_listing.h"

#include <algorithm>
#include <numeric>

#include "model/pomodeck_name.h"
#include "platform/alias_file.h"
#include "platform/collation.h"
#include "platform/directory_listing.h"
#include "platform/file_system_path.h"
#include "platform/home_directory.h"
#include "platform/path_text.h"
#include "platform/text.h"

namespace menu {

namespace {

bool isTrue(const platform::ResourceValue<bool>& value) {
    return value.has_value() && value->value_or(false);
}

struct Kind {
    bool isDirectory = false;
    bool isPackage = false;
};

Kind kindOf(const platform::EntryResourceValues& values) {
    // A failed directory read leaves both flags false.
    if (!values.isDirectory || !values.isPackage)
        return {};
    return {values.isDirectory->value_or(false), values.isPackage->value_or(false)};
}

// The entry for a file whose own resource values are known. The alias target, or the file with
// its links resolved, gives the flags; only an alias changes what the row opens.
DynamicEntry entryFor(const platform::Url& url, const std::string& path,
                      const platform::EntryResourceValues& values) {
    DynamicEntry entry;
    entry.id = path;
    entry.title = entry.sortName =
        platform::text::lossyUtf8(platform::path::lastPathComponent(path));

    std::optional<std::string> aliasTarget;
    if (values.isAliasFile && values.isSymbolicLink && isTrue(values.isAliasFile) &&
        !isTrue(values.isSymbolicLink)) {
        if (auto target = platform::resolveAliasFile(path))
            aliasTarget = std::move(*target);
    }

    Kind kind;
    if (aliasTarget) {
        kind = kindOf(platform::entryResourceValues(*aliasTarget));
    } else if (isTrue(values.isSymbolicLink)) {
        auto resolved = platform::resolvingSymlinksInPath(path);
        kind = kindOf(resolved ? platform::entryResourceValues(*resolved) : values);
    } else {
        // Resolving links in the folder's part of the path leaves the file itself the same.
        kind = kindOf(values);
    }
    entry.isDirectory = kind.isDirectory;
    entry.isPackage = kind.isPackage;

    if (aliasTarget) {
        auto target = platform::Url::fileURLWithPath(*aliasTarget, kind.isDirectory);
        entry.url = target;
        entry.fileURL = target;
    } else {
        entry.url = url;
        entry.fileURL = url;
    }
    return entry;
}

} // namespace

platform::Url itemsFolderURL() {
    return platform::Url::fileURLWithPath(
        platform::path::appendingPathComponent(
            platform::path::appendingPathComponent(platform::homeDirectory(), "Library"),
            "Pomodeck Revela Items"),
        true);
}

DynamicEntry fileEntry(const platform::Url& url) {
    if (!url.isFileURL()) {
        // Nothing to read: no alias, no flags, nothing to reveal.
        DynamicEntry entry;
        entry.id = url.path();
        entry.title = entry.sortName = url.lastPathComponent();
        entry.url = url;
        return entry;
    }
    auto path = platform::fileSystemPath(url);
    return entryFor(url, path, platform::entryResourceValues(path));
}

std::vector<DynamicEntry> folderEntries(const platform::Url& folder, bool showHiddenFiles,
                                        bool sortFoldersFirst) {
    if (!folder.isFileURL())
        return {};
    auto listing =
        platform::contentsOfDirectory(platform::fileSystemPath(folder), !showHiddenFiles);
    if (!listing)
        return {};

    std::vector<DynamicEntry> entries;
    entries.reserve(listing->size());
    bool anyPrefix = false;
    for (const auto& file : *listing) {
        auto url = platform::Url::fileURLWithPath(file.path, isTrue(file.values.isDirectory));
        auto entry = entryFor(url, file.path, file.values);
        auto name = file.values.localizedName && *file.values.localizedName
                        ? **file.values.localizedName
                        : platform::text::lossyUtf8(file.name);
        auto parsed = model::PomodeckName::parse(name);
        entry.title = std::move(parsed.title);
        entry.sortName = std::move(parsed.sortName);
        entry.isSeparator = parsed.isSeparator;
        entry.hotkey = std::move(parsed.hotkey);
        anyPrefix = anyPrefix || parsed.orderingPrefix.has_value();
        entries.push_back(std::move(entry));
    }

    // The same order as entryOrdering, with each name's collation key made once.
    bool foldersFirst = sortFoldersFirst && !anyPrefix;
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const auto& entry : entries)
        keys.push_back(platform::text::localizedStandardSortKey(entry.sortName));
    std::vector<std::size_t> order(entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (foldersFirst && entries[a].isFolder() != entries[b].isFolder())
            return entries[a].isFolder();
        return keys[a] < keys[b];
    });
    std::vector<DynamicEntry> sorted;
    sorted.reserve(entries.size());
    for (auto index : order)
        sorted.push_back(std::move(entries[index]));
    return sorted;
}

bool entryOrdering(const DynamicEntry& a, const DynamicEntry& b, bool foldersFirst) {
    if (foldersFirst && a.isFolder() != b.isFolder())
        return a.isFolder();
    return platform::text::localizedStandardCompare(a.sortName, b.sortName) ==
           platform::text::Ordering::ascending;
}

} // namespace menu
