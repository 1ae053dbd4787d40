#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "menu/dynamic_entry.h"
#include "model/hotkey_center.h"
#include "model/key_equivalent.h"
#include "model/menu_item.h"
#include "platform/text/url.h"

namespace menu {

// A scan's result: folder URL → the shortcuts of its files (an empty map is a real result).
// Ordered by path, so that walking it gives the same order on every run.
using FileHotkeyScan = std::map<platform::Url, model::FileHotkeyMap, model::FilePathOrder>;

// The file shortcuts found folder by folder; hands the merged map to the hot-key centre whenever
// it changes. Main thread only.
class FileHotkeys {
public:
    static FileHotkeys& shared();

    // Merges a scan result; reloads the centre when the merged map changed.
    void applyScanResults(const FileHotkeyScan& result);
    // Drops the shortcuts of files that are gone, as those of an unmounted volume are, so that
    // their keys go back to other programs; reloads the centre when the merged map changed.
    void dropMissingFiles();
    // The merged map of all folders; a file keeps the shortcut of the first folder that has it.
    model::FileHotkeyMap flattenFileHotkeys() const;

    const FileHotkeyScan& byFolder() const { return byFolder_; }

    // Numbers a prescan as it starts. Scans overlap and may end in any order; only the result of
    // the latest one started is applied, so a slower, older scan never undoes a newer one.
    std::uint64_t beginScan() { return ++latestScan_; }
    bool isLatestScan(std::uint64_t scan) const { return scan == latestScan_; }

private:
    // Hands the merged map to the centre when it differs from the centre's.
    void publish();

    FileHotkeyScan byFolder_;
    std::uint64_t latestScan_ = 0;
};

// The shortcuts of one folder listing, by the entries' own file URLs.
model::FileHotkeyMap fileHotkeySpecs(const std::vector<DynamicEntry>& entries);

// The prescan's roots: the items folder, then the menu's file items, each resolved path once.
std::vector<platform::Url> foldersToScan(const std::vector<model::MenuItem>& items);
// Appends the resolved URLs of the visible file items, depth first.
void folderItemURLs(const std::vector<model::MenuItem>& items, std::vector<platform::Url>& urls);

// Lists the roots and their subfolders breadth first, down to maximumDepth (the roots are at
// depth 1), at most 2000 folders, each resolved path once, never inside packages. Old alias
// files that lead to folders are followed in the items folder and the folders in it (see
// subfoldersAndFileShortcuts). Touches no shared state: it runs off the main thread.
FileHotkeyScan prescanFolders(const std::vector<platform::Url>& roots, std::int64_t maximumDepth,
                              bool showHiddenFiles, const platform::Url& itemsFolder);

// What a prescan needs from the preferences.
struct PrescanOptions {
    std::int64_t hotkeyPrescanDepth = 0;
    bool showHiddenFiles = false;
};

// Starts a prescan of the menu's folders in the background and applies a result that holds any
// folder to FileHotkeys::shared() on the main thread, unless a later prescan has started by then.
// Does nothing for a depth below 1, so earlier results stay.
void startFileHotkeyPrescan(const std::vector<model::MenuItem>& items,
                            const PrescanOptions& options);

} // namespace menu
