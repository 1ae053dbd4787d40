#include "menu/folder_listing.h"

#include <algorithm>
#include <numeric>

#include "model/pomodeck_name.h"
#include "platform/desktop/desktop_entries.h"
#include "platform/files/alias_file.h"
#include "platform/files/directory_listing.h"
#include "platform/files/file_system_path.h"
#include "platform/files/home_directory.h"
#include "platform/files/item_link.h"
#include "platform/text/collation.h"
#include "platform/text/path_text.h"
#include "platform/text/text.h"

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

// What a file stands for: an alias file for its target, a link (for its flags only) for what it
// points at.
struct Resolved {
    std::optional<std::string> aliasTarget;
    Kind kind;
};

Resolved resolve(const std::string& path, const platform::EntryResourceValues& values) {
    Resolved resolved;
    if (values.isAliasFile && values.isSymbolicLink && isTrue(values.isAliasFile) &&
        !isTrue(values.isSymbolicLink)) {
        if (auto target = platform::resolveAliasFile(path))
            resolved.aliasTarget = std::move(*target);
    } else if (isTrue(values.isSymbolicLink)) {
        // A link of the items folder stands for its item, as an alias file does.
        if (auto bookmark = platform::itemLinkBookmark(path))
            if (auto target = platform::resolveItemLink(path, *bookmark))
                resolved.aliasTarget = std::move(*target);
    }
    if (resolved.aliasTarget) {
        resolved.kind = kindOf(platform::entryKindValues(*resolved.aliasTarget));
    } else if (isTrue(values.isSymbolicLink)) {
        auto target = platform::resolvingSymlinksInPath(path);
        resolved.kind = kindOf(target ? platform::entryKindValues(*target) : values);
    } else {
        // Resolving links in the folder's part of the path leaves the file itself the same.
        resolved.kind = kindOf(values);
    }
    return resolved;
}

// The entry for a file whose own resource values are known. Only an alias changes what the row
// opens; the flags come from the alias target or from the file with its links resolved.
DynamicEntry entryFor(const platform::Url& url, const std::string& path, Resolved resolved) {
    DynamicEntry entry;
    entry.id = path;
    entry.title = entry.sortName =
        platform::text::lossyUtf8(platform::path::lastPathComponent(path));
    entry.isDirectory = resolved.kind.isDirectory;
    entry.isPackage = resolved.kind.isPackage;
    if (resolved.aliasTarget) {
        auto target = platform::Url::fileURLWithPath(*resolved.aliasTarget, entry.isDirectory);
        entry.url = target;
        entry.fileURL = target;
    } else {
        entry.url = url;
        entry.fileURL = url;
    }
    return entry;
}

// A desktop entry is shown by its Name, as file managers show it, not by its file name.
std::optional<std::string> desktopEntryName(const DynamicEntry& entry) {
    if (entry.isDirectory || !entry.fileURL)
        return std::nullopt;
    return platform::desktopEntryShownName(platform::fileSystemPath(*entry.fileURL));
}

// What a listing makes rows of.
enum class Rows {
    every,
    // The folders and the files whose names carry a shortcut: what the prescan needs.
    foldersAndShortcuts,
};

// Every shortcut marker starts so.
bool mayCarryShortcut(std::string_view name) {
    return name.find("-*[") != std::string_view::npos;
}

// The listing's rows, in the order the whole listing would give them. Old alias files are looked
// for among every regular file, or only among those whose names may carry a shortcut.
std::vector<DynamicEntry> listFolder(const platform::Url& folder, bool showHiddenFiles,
                                     bool sortFoldersFirst, Rows rows, bool aliasesAnywhere) {
    if (!folder.isFileURL())
        return {};
    std::vector<DynamicEntry> entries;
    bool anyPrefix = false;
    platform::ListingOptions options{.skipsHiddenFiles = !showHiddenFiles};
    if (!aliasesAnywhere)
        options.mayBeAliasFile = mayCarryShortcut;
    auto listed = platform::forEachInDirectory(
        platform::fileSystemPath(folder), options, [&](platform::ListedFile& file) {
            auto name = file.values.localizedName && *file.values.localizedName
                            ? std::move(**file.values.localizedName)
                            : platform::text::lossyUtf8(file.name);
            auto resolved = resolve(file.path, file.values);
            bool isFolder = resolved.kind.isDirectory && !resolved.kind.isPackage;
            bool onlyIfShortcut = rows == Rows::foldersAndShortcuts && !isFolder;
            if (onlyIfShortcut && !mayCarryShortcut(name)) {
                // No row, but its ordering prefix still changes the order of the others.
                anyPrefix = anyPrefix || model::PomodeckName::extractOrderingPrefix(name);
                return;
            }
            auto parsed = model::PomodeckName::parse(name);
            anyPrefix = anyPrefix || parsed.orderingPrefix.has_value();
            if (onlyIfShortcut && (!parsed.hotkey || parsed.isSeparator))
                return;
            auto url = platform::Url::fileURLWithPath(file.path, isTrue(file.values.isDirectory));
            auto entry = entryFor(url, file.path, std::move(resolved));
            entry.title = std::move(parsed.title);
            entry.sortName = std::move(parsed.sortName);
            // The file's own name still gives the ordering prefix, the separator and the
            // shortcut.
            if (auto shown = parsed.isSeparator ? std::nullopt : desktopEntryName(entry)) {
                entry.title = *shown;
                entry.sortName = parsed.orderingPrefix.value_or("") + *shown;
            }
            entry.isSeparator = parsed.isSeparator;
            entry.hotkey = std::move(parsed.hotkey);
            entries.push_back(std::move(entry));
        });
    if (!listed)
        return {};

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
    // Only what the entry keeps: neither the folder's hidden list nor the shown name.
    auto values = platform::entryKindValues(path);
    auto entry = entryFor(url, path, resolve(path, values));
    if (auto shown = desktopEntryName(entry))
        entry.title = entry.sortName = *shown;
    return entry;
}

std::vector<DynamicEntry> folderEntries(const platform::Url& folder, bool showHiddenFiles,
                                        bool sortFoldersFirst) {
    return listFolder(folder, showHiddenFiles, sortFoldersFirst, Rows::every, true);
}

std::vector<DynamicEntry> subfoldersAndFileShortcuts(const platform::Url& folder,
                                                     bool showHiddenFiles, bool holdsItems) {
    return listFolder(folder, showHiddenFiles, true, Rows::foldersAndShortcuts, holdsItems);
}

bool entryOrdering(const DynamicEntry& a, const DynamicEntry& b, bool foldersFirst) {
    if (foldersFirst && a.isFolder() != b.isFolder())
        return a.isFolder();
    return platform::text::localizedStandardCompare(a.sortName, b.sortName) ==
           platform::text::Ordering::ascending;
}

} // namespace menu
