#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "menu/dynamic_entry.h"
#include "model/key_equivalent_spec.h"
#include "model/menu_item.h"
#include "platform/url.h"

namespace model {

// Orders URLs by their file-system path (code points of the normalised text), so that walking a
// map of them gives the same order on every run.
struct UrlPathLess {
    bool operator()(const platform::Url& a, const platform::Url& b) const;
};

// Files whose names carry a shortcut: file URL → shortcut.
using FileHotkeyMap = std::map<platform::Url, KeyEquivalentSpec, UrlPathLess>;
// A scan's result: folder URL → the shortcuts of its files (an empty map is a real result).
using FileHotkeyScan = std::map<platform::Url, FileHotkeyMap, UrlPathLess>;

// The file shortcuts found folder by folder; hands the merged map to the hot-key centre whenever
// it changes. Main thread only.
class FileHotkeys {
public:
    // Assigns the merged map to the hot-key centre and reloads it.
    using Reload = std::function<void(const FileHotkeyMap&)>;

    static FileHotkeys& shared();

    void setReload(Reload reload) { reload_ = std::move(reload); }

    // Merges a scan result; reloads the centre when the merged map changed.
    void applyScanResults(const FileHotkeyScan& result);
    // The merged map of all folders; a file keeps the shortcut of the first folder that has it.
    FileHotkeyMap flattenFileHotkeys() const;

    const FileHotkeyScan& byFolder() const { return byFolder_; }

private:
    FileHotkeyScan byFolder_;
    // What the centre holds: the map handed to it last.
    FileHotkeyMap centreFileHotkeys_;
    Reload reload_;
};

// The shortcuts of one folder listing, by the entries' own file URLs.
FileHotkeyMap fileHotkeySpecs(const std::vector<menu::DynamicEntry>& entries);

// The prescan's roots: the items folder, then the menu's file items, each resolved path once.
std::vector<platform::Url> foldersToScan(const std::vector<MenuItem>& items);
// Appends the resolved URLs of the visible file items, depth first.
void folderItemURLs(const std::vector<MenuItem>& items, std::vector<platform::Url>& urls);

// Lists the roots and their subfolders breadth first, down to maximumDepth (the roots are at
// depth 1), at most 2000 folders, each resolved path once, never inside packages. Touches no
// shared state: it runs off the main thread.
FileHotkeyScan prescanFolders(const std::vector<platform::Url>& roots, std::int64_t maximumDepth,
                              bool showHiddenFiles);

// What a prescan needs from the preferences.
struct PrescanOptions {
    std::int64_t hotkeyPrescanDepth = 0;
    bool showHiddenFiles = false;
};

// Starts a prescan of the menu's folders in the background and applies a result that holds any
// folder to FileHotkeys::shared() on the main thread. Does nothing for a depth below 1.
void startFileHotkeyPrescan(const std::vector<MenuItem>& items, const PrescanOptions& options);

} // namespace model
