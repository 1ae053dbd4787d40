/*
 * Tells whether a path lies on a mounted disk image by finding the mount that holds it; an
 * unreadable table or no holding mount gives false.
 */
#include "platform/files/volumes.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/file_resources.h"
#include "platform/text/path_text.h"

namespace platform {

bool isOnDiskImage(const std::string& path, const std::string& mountInfoPath,
                   const std::string& blockFolder) {
    std::error_code error;
    auto real = std::filesystem::canonical(path, error);
    // A path that cannot be resolved is still looked up, by its normalized text.
    if (error)
        real = std::filesystem::path(path).lexically_normal();
    std::ifstream in(mountInfoPath, std::ios::binary);
    if (!in)
        return false;
    std::stringstream contents;
    contents << in.rdbuf();
    auto table = parseMountInfo(contents.str());
    auto* mount = mountHolding(table, real.string());
    if (!mount)
        return false;
    // Must come before the type test: a squashfs mount at /snap/app/1 would otherwise count as a
    // disk image.
    if (mount->mountPoint == "/snap" || mount->mountPoint.starts_with("/snap/"))
        return false;
    if (mount->type == "squashfs" || mount->type == "iso9660")
        return true;
    auto device = path::lastPathComponent(mount->source);
    if (!mount->source.starts_with("/dev/loop") || !device.starts_with("loop"))
        return false;
    // For /dev/loop7 this is loop7/loop/backing_file below blockFolder.
    auto backing = std::filesystem::path(blockFolder) / device / "loop" / "backing_file";
    return std::filesystem::exists(backing, error);
}

} // namespace platform
