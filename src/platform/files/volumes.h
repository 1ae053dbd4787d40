#pragma once

#include <expected>
#include <optional>
#include <string>

#include "platform/failure.h"

namespace platform {

// Facts about the volume that holds a path.
class Volumes {
public:
    virtual ~Volumes() = default;
    // Whether the volume is read-only; none when the volume does not say. Fails when the path's
    // volume cannot be examined.
    virtual std::expected<std::optional<bool>, Failure> isReadOnly(const std::string& path) = 0;
    // Whether the volume that holds the path is a mounted disk image; false when that cannot be
    // told.
    virtual bool isDiskImage(const std::string& path) = 0;
};

// Disk images by the mount table (the form of /proc/self/mountinfo) and the block devices (the
// form of /sys/block): the mount that holds the path is a disk image when its source is a loop
// device backed by a file, or its type is squashfs or iso9660. Mounts below /snap are packages
// of the system, not disk images. The path is made canonical first when it exists.
bool isOnDiskImage(const std::string& path, const std::string& mountInfoPath,
                   const std::string& blockFolder);

Volumes& volumes();

} // namespace platform
