/*
 * Finds the keyboard shortcuts carried by file names in the menu's folders and keeps the hot-key
 * centre supplied with them. A prescan collects its roots and takes a scan number on the calling
 * thread, walks the folders in the background, then posts the result to the main queue, where it
 * is merged only if its number is still the latest. Merging and dropping vanished files both edit
 * the per-folder maps and end in the same publishing step, which flattens them into one map. The
 * walk itself works on its arguments alone, so it needs no lock.
 */
#include "menu/file_hotkeys.h"

#include <deque>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include "menu/folder_listing.h"
#include "platform/files/directory_listing.h"
#include "platform/files/file_system_path.h"
#include "platform/main_queue.h"
#include "platform/system.h"
#include "platform/text/text.h"

namespace menu {

using model::FileHotkeyMap;
using model::MenuItem;

namespace {

constexpr std::size_t maximumPrescanFolders = 2000;

std::string pathOf(const platform::Url& url) {
    return url.isFileURL() ? platform::fileSystemPath(url) : url.path();
}

// The path with its symbolic links resolved; as it is when that fails.
std::string resolvedPath(const platform::Url& url) {
    auto path = pathOf(url);
    auto resolved = platform::resolvingSymlinksInPath(path);
    return resolved ? *resolved : path;
}

// Whether the path is the folder or lies in it.
bool isWithin(std::string_view path, std::string_view folder) {
    // Trailing slashes go so that the next character of the path can decide: "/a/Items/x" lies in
    // "/a/Items", but "/a/Items2" does not, as '2' follows the prefix. The root keeps its slash
    // and needs its own test below.
    while (folder.size() > 1 && folder.ends_with('/'))
        folder.remove_suffix(1);
    return path.starts_with(folder) &&
           (path.size() == folder.size() || path[folder.size()] == '/' || folder == "/");
}

// Only a file that is not there counts: one that cannot be looked at now keeps its shortcut.
bool isGone(const platform::Url& file) {
    std::error_code error;
    // Looks at a link itself, not its target, so a link that leads nowhere still counts as
    // present.
    auto status = std::filesystem::symlink_status(pathOf(file), error);
    return status.type() == std::filesystem::file_type::not_found;
}

} // namespace

FileHotkeys& FileHotkeys::shared() {
    return platform::System::current().sharedInstance<FileHotkeys>(
        [] { return std::make_unique<FileHotkeys>(); });
}

// Folders that the result does not name keep their stored shortcuts. An empty map removes its
// folder, so no empty map is stored here.
void FileHotkeys::applyScanResults(const FileHotkeyScan& result) {
    bool changed = false;
    for (const auto& [folder, shortcuts] : result) {
        auto stored = byFolder_.find(folder);
        if (shortcuts.empty()) {
            if (stored != byFolder_.end()) {
                byFolder_.erase(stored);
                changed = true;
            }
        } else if (stored == byFolder_.end() || stored->second != shortcuts) {
            byFolder_[folder] = shortcuts;
            changed = true;
        }
    }
    if (changed)
        publish();
}

void FileHotkeys::dropMissingFiles() {
    bool changed = false;
    for (auto folder = byFolder_.begin(); folder != byFolder_.end();) {
        changed |= std::erase_if(folder->second,
                                 [](const auto& shortcut) { return isGone(shortcut.first); }) > 0;
        // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
        folder = folder->second.empty() ? byFolder_.erase(folder) : std::next(folder);
    }
    if (changed)
        publish();
}

void FileHotkeys::publish() {
    auto merged = flattenFileHotkeys();
    auto& centre = model::HotkeyCenter::shared();
    // A changed folder need not change the merged map: the shortcut may belong to a file that an
    // earlier folder already supplies. The centre is then not reloaded.
    if (merged == centre.fileHotkeys)
        return;
    centre.fileHotkeys = std::move(merged);
    centre.reload();
}

FileHotkeyMap FileHotkeys::flattenFileHotkeys() const {
    FileHotkeyMap merged;
    // One file can turn up under several folders, because an alias's entry carries the URL of its
    // target.
    for (const auto& [folder, shortcuts] : byFolder_)
        merged.insert(shortcuts.begin(), shortcuts.end()); // keeps what a file got first
    return merged;
}

FileHotkeyMap fileHotkeySpecs(const std::vector<DynamicEntry>& entries) {
    std::vector<std::pair<platform::Url, model::KeyEquivalentSpec>> shortcuts;
    for (const auto& entry : entries) {
        if (entry.isSeparator || !entry.hotkey || !entry.fileURL)
            continue;
        shortcuts.emplace_back(*entry.fileURL, *entry.hotkey);
    }
    return model::makeFileHotkeyMap(std::move(shortcuts));
}

// An item comes before its children, and one whose location does not resolve is left out. Nothing
// here checks that a URL leads to a folder.
void folderItemURLs(const std::vector<MenuItem>& items, std::vector<platform::Url>& urls) {
    for (const auto& item : items) {
        if (!item.isHidden && item.kind == model::MenuItemKind::fsObject && item.location) {
            if (auto resolved = item.location->resolve())
                urls.push_back(resolved->first);
        }
        folderItemURLs(item.children, urls);
    }
}

std::vector<platform::Url> foldersToScan(const std::vector<MenuItem>& items) {
    std::vector<platform::Url> candidates{itemsFolderURL()};
    folderItemURLs(items, candidates);
    std::vector<platform::Url> roots;
    std::unordered_set<std::string> seen;
    // The first URL for a resolved path wins and keeps its own spelling; the items folder, being
    // first, always stays.
    for (auto& url : candidates)
        if (seen.insert(resolvedPath(url)).second)
            roots.push_back(std::move(url));
    return roots;
}

FileHotkeyScan prescanFolders(const std::vector<platform::Url>& roots, std::int64_t maximumDepth,
                              bool showHiddenFiles, const platform::Url& itemsFolder) {
    FileHotkeyScan result;
    if (maximumDepth <= 0)
        return result;
    auto items = resolvedPath(itemsFolder);
    std::deque<std::pair<platform::Url, std::int64_t>> queue;
    for (const auto& root : roots)
        queue.emplace_back(root, 1);
    std::unordered_set<std::string> visited;
    std::size_t listed = 0;
    while (!queue.empty()) {
        // Only folders actually listed count towards the limit. Those still queued are missing
        // from the result, so applying it leaves their earlier shortcuts alone.
        if (listed >= maximumPrescanFolders)
            break;
        auto [folder, depth] = std::move(queue.front());
        queue.pop_front();
        // With a maximumDepth of 2, a root's subfolders are listed at depth 2, while theirs are
        // queued at 3 and dropped here. Depths never fall along the queue, so a folder reached by
        // several ways is visited at its smallest depth.
        if (depth > maximumDepth)
            continue;
        auto path = resolvedPath(folder);
        if (!visited.insert(path).second)
            continue;
        // The folders and the shortcuts of folderEntries (hidden files as asked, folders first),
        // in its order, without the rows of the other files.
        auto entries = subfoldersAndFileShortcuts(folder, showHiddenFiles, isWithin(path, items));
        // Stored even when empty, which is how applyScanResults learns that a folder has lost its
        // shortcuts. It must come before the loop below, which moves URLs out of the entries.
        result[folder] = fileHotkeySpecs(entries);
        for (auto& entry : entries)
            if (entry.isDirectory && !entry.isPackage && entry.url)
                queue.emplace_back(std::move(*entry.url), depth + 1);
        ++listed;
    }
    return result;
}

void startFileHotkeyPrescan(const std::vector<MenuItem>& items, const PrescanOptions& options) {
    // Returning before beginScan() leaves the latest number as it was, so a scan already under way
    // can still be applied.
    if (options.hotkeyPrescanDepth < 1)
        return;
    auto roots = foldersToScan(items);
    auto scan = FileHotkeys::shared().beginScan();
    platform::background().run([roots = std::move(roots), depth = options.hotkeyPrescanDepth,
                                showHidden = options.showHiddenFiles,
                                itemsFolder = itemsFolderURL(), scan] {
        auto result =
            std::make_shared<FileHotkeyScan>(prescanFolders(roots, depth, showHidden, itemsFolder));
        if (result->empty())
            return;
        // The system waits for its background work before it goes, so its queue is still there.
        platform::mainQueue().post([result, scan] {
            auto& fileHotkeys = FileHotkeys::shared();
            if (fileHotkeys.isLatestScan(scan))
                fileHotkeys.applyScanResults(*result);
        });
    });
}

} // namespace menu
