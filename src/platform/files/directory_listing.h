#pragma once

#include <dirent.h>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace platform {

// One resource value of a file: the read failed, or it gave a present or an absent value.
template <class T>
using ResourceValue = std::expected<std::optional<T>, Failure>;

// The resource values that a folder listing reads for each file. They describe the file itself:
// a symbolic link is a link, not what it points at.
struct EntryResourceValues {
    // One of our own alias files (see alias_file.h); a symbolic link never is. Absent for a
    // regular file that the listing was told not to look into.
    ResourceValue<bool> isAliasFile;
    ResourceValue<bool> isSymbolicLink;
    ResourceValue<bool> isDirectory;
    // A directory with one of the package extensions (app, bundle, framework, plugin, ...).
    ResourceValue<bool> isPackage;
    // A dot-file, or a name listed in the folder's ".hidden" file.
    ResourceValue<bool> isHidden;
    // The name as shown: the file name, decoded as UTF-8 with U+FFFD for invalid bytes; for a
    // directory with the extension "app" (or a link to one), the name without it.
    ResourceValue<std::string> localizedName;
};

struct ListedFile {
    std::string path; // the folder's path and the name, raw bytes
    std::string name; // the name as the file system has it, raw bytes
    EntryResourceValues values;
};

// Whether a directory with this name is a package (the extension matched in any case).
bool hasPackageExtension(std::string_view name);

struct ListingOptions {
    bool skipsHiddenFiles = false;
    // The names of the regular files that are opened to look for the alias header; every one's
    // when empty. The kind of the others comes from the directory entry alone, without a status
    // call, where the file system gives it.
    std::function<bool(std::string_view name)> mayBeAliasFile;
    // Reads the folder's next entry. A test stands in for a file system that gives no entry
    // types (DT_UNKNOWN), whose entries each take a status call.
    dirent* (*readEntry)(DIR*) = ::readdir;
};

// The folder's immediate contents with their resource values, in no particular order. Fails when
// the folder cannot be read (missing, no permission, not a folder).
std::expected<std::vector<ListedFile>, Failure> contentsOfDirectory(const std::string& folderPath,
                                                                    const ListingOptions& options);
std::expected<std::vector<ListedFile>, Failure> contentsOfDirectory(const std::string& folderPath,
                                                                    bool skipsHiddenFiles);
// The same, one file at a time, so that a large folder is never held whole. The visitor may take
// what it wants of the file: the next one is written over it.
std::expected<void, Failure> forEachInDirectory(const std::string& folderPath,
                                                const ListingOptions& options,
                                                const std::function<void(ListedFile&)>& visit);

// The resource values of one file.
EntryResourceValues entryResourceValues(const std::string& path);
// What one file is (alias file, link, directory, package) from a single status call, without
// reading its folder: isHidden and localizedName stay absent.
EntryResourceValues entryKindValues(const std::string& path);

// The type of a file whose status the caller has just read.
enum class FileType { directory, regularFile, other };
// The type of the file at the path, a final link followed; none when there is no file.
std::optional<FileType> fileTypeAt(const std::string& path);

// The path with every symbolic link resolved; fails when some part of it does not exist.
std::expected<std::string, Failure> resolvingSymlinksInPath(const std::string& path);

} // namespace platform
