#pragma once

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/text/url.h"

namespace platform {

// Posted on the workspace notification centre when a volume is mounted or unmounted.
inline const std::string volumesDidChangeNotification = "VolumesDidChangeNotification";

// The mounted volumes and facts about the volume that holds a path. Nothing here mounts.
class Volumes {
public:
    virtual ~Volumes() = default;
    // Whether the volume is read-only; none when the volume does not say. Fails when the path's
    // volume cannot be examined.
    virtual std::expected<std::optional<bool>, Failure> isReadOnly(const std::string& path) = 0;
    // Whether the volume that holds the path is a mounted disk image; false when that cannot be
    // told.
    virtual bool isDiskImage(const std::string& path) = 0;

    // The URLs of the mounted volumes that a file manager shows, in the system's order, hidden
    // ones left out. Fails when the system gives no list.
    virtual std::expected<std::vector<Url>, Failure> mountedVolumeURLs() = 0;
    // The name shown for the volume at the URL; none when it has none.
    virtual std::expected<std::optional<std::string>, Failure>
    volumeLocalizedName(const Url& volume) = 0;
    // Whether the volume at the URL is on this computer (not a network share); none when the
    // volume does not say.
    virtual std::expected<std::optional<bool>, Failure> volumeIsLocal(const Url& volume) = 0;
};

// Disk images by the mount table (the form of /proc/self/mountinfo) and the block devices (the
// form of /sys/block): the mount that holds the path is a disk image when its source is a loop
// device backed by a file, or its type is squashfs or iso9660. Mounts below /snap are packages
// of the system, not disk images. The path is made canonical first when it exists.
bool isOnDiskImage(const std::string& path, const std::string& mountInfoPath,
                   const std::string& blockFolder);

Volumes& volumes();

} // namespace platform
