#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/text/url.h"

namespace platform {

struct FileResourceValues {
    // The name shown for the file: its file name; for a package directory with the extension
    // "app", the name without it; for a desktop entry, its Name.
    std::optional<std::string> localizedName;
    // The name of the volume that holds the file: its label, else its mount folder's name.
    std::optional<std::string> volumeLocalizedName;
};

class FileResources {
public:
    virtual ~FileResources() = default;
    // Both values in one request; fails when the file cannot be examined.
    virtual std::expected<FileResourceValues, Failure> resourceValues(const Url& fileURL) = 0;
};

// Shorthand for the installed system's FileResources::resourceValues.
std::expected<FileResourceValues, Failure> fileResourceValues(const Url& fileURL);

// One mount of a mount table in the form of /proc/self/mountinfo.
struct MountEntry {
    std::string mountPoint;
    std::string source;
    // The file system type, such as "ext4" or "fuse.sshfs".
    std::string type;
    // The mount's options, then its file system's, separated by commas.
    std::string options;

    // Whether the options hold the option, alone or as "option=value".
    bool hasOption(std::string_view option) const;
};
std::vector<MountEntry> parseMountInfo(std::string_view text);
// The mount that holds a path: the longest mount point above it, the later one among equals;
// null when none does.
const MountEntry* mountHolding(const std::vector<MountEntry>& table, std::string_view path);

// The label of a device, from a folder of links named for labels (the form of
// /dev/disk/by-label); none when no link there leads to the device.
std::optional<std::string> deviceLabel(const std::string& source, const std::string& labelFolder);

// Resource values from the file system, with volumes from a mount table file (the form of
// /proc/self/mountinfo) and labels from a folder of links to devices (the form of
// /dev/disk/by-label). An empty mount table path gives no volume names.
class MountTableFileResources : public FileResources {
public:
    MountTableFileResources(std::string mountInfoPath, std::string labelFolder);
    std::expected<FileResourceValues, Failure> resourceValues(const Url& fileURL) override;

protected:
    std::string mountInfoPath_;
    std::string labelFolder_;

private:
    std::optional<std::string> volumeName(const std::string& canonicalPath) const;
};

} // namespace platform
