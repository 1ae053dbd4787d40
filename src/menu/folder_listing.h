#pragma once

#include <vector>

#include "menu/dynamic_entry.h"
#include "platform/text/url.h"

// Folder listings for dynamic submenus and the file-shortcut prescan. Nothing here keeps state:
// every function may run on any thread.
namespace menu {

// "Library/Pomodeck Revela Items" in the home folder. Never created or checked here.
platform::Url itemsFolderURL();

// The entry of one file or folder; an alias file or an item link (item_link.h) stands for its
// target. A desktop entry is titled with its Name.
DynamicEntry fileEntry(const platform::Url& url);

// The folder's entries (one level) in menu order, with the file-name conventions applied; empty
// when the folder cannot be listed.
std::vector<DynamicEntry> folderEntries(const platform::Url& folder, bool showHiddenFiles,
                                        bool sortFoldersFirst);

// The entries of folderEntries(folder, showHiddenFiles, true) that are folders or carry a
// shortcut, in the same order: what the file-shortcut prescan needs, without making the rows
// of every other file. Old alias files are looked for where the program wrote them (holdsItems:
// the items folder and the folders in it); elsewhere only among the names that carry a shortcut,
// so that a plain file costs no status call: there an alias file without one is a plain file,
// even when it leads to a folder.
std::vector<DynamicEntry> subfoldersAndFileShortcuts(const platform::Url& folder,
                                                     bool showHiddenFiles, bool holdsItems);

// Whether a goes before b: folders first when asked, else by sort name in the Finder's order.
bool entryOrdering(const DynamicEntry& a, const DynamicEntry& b, bool foldersFirst);

} // namespace menu
