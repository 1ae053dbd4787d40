#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

// Copying, moving, replacing and removing whole file trees, for installing a copy of the program.
// Symbolic links are copied and removed as links and never followed.
namespace platform::file_operations {

// A new folder, readable by its owner only, inside the folder: a place to stage an item on the
// same file system as the folder, so that moving it in is one rename.
std::expected<std::string, Failure> makeItemReplacementDirectory(const std::string& folder);

// Copies the file, link or folder tree to a path where nothing is, keeping links as links and
// modes, less the setuid and setgid bits. Fails on other kinds of files; a partial copy is left
// for the caller to remove.
std::expected<void, Failure> copyItem(const std::string& from, const std::string& to);

// Moves the item to a path where nothing is; never replaces anything.
std::expected<void, Failure> moveItem(const std::string& from, const std::string& to);

// Puts the item at from in the place of the item at destination, which is removed. The two are
// exchanged in one step where the file system can; else the old item is renamed aside, beside
// from, and put back when the new one cannot be moved in. When it cannot be put back either, it
// stays aside and the failure says where.
std::expected<void, Failure> replaceItem(const std::string& destination, const std::string& from);

// Removes the staged item, then the staging folder when nothing else is left in it, so that an
// item set aside there is never lost; errors are ignored.
void removeStagingFolder(const std::string& folder, const std::string& staged);

// The bundle identifier of an installed copy of the program at the path: a folder (not a link)
// holding the program as bin/pomodeck-revela and its information keys as
// share/pomodeck-revela/Info.plist, each a plain file. None for anything else.
std::optional<std::string> installedProgramIdentifier(const std::string& tree);

// Removes the item and everything in it, never following links; errors are ignored.
void removeItem(const std::string& path);

// The item, then everything below it (hidden items included) in the order of a walk that
// enters no linked folder.
std::vector<std::string> walkItems(const std::string& root);

// Removes the extended attributes of the item itself (of a link, the link's own), ignoring
// errors.
void removeExtendedAttributes(const std::string& path, const std::vector<std::string>& names);

} // namespace platform::file_operations
