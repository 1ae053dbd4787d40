#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/gio/mount_visibility.h"

// A mount table in the form of /proc/self/mountinfo, parsed and filtered as the volume list
// does. Readability is a function of the folder's name, so no file is looked at.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace platform::linux_desktop;
    static const MountContext context = [] {
        MountContext c;
        c.userName = "ann";
        c.homeFolder = "/home/ann";
        c.runtimeFolder = "/run/user/1000";
        c.isReadable = [](const std::string& folder) { return folder.size() % 2 == 0; };
        return c;
    }();
    auto table =
        platform::parseMountInfo(std::string_view(reinterpret_cast<const char*>(data), size));
    for (auto& mount : visibleMounts(table, context)) {
        (void)isLocalFileSystemType(mount.type);
        (void)mount.hasOption("x-gvfs-show");
        (void)mountHolding(table, mount.mountPoint + "/file");
    }
    if (auto folder = gvfsFolder(table, context))
        (void)isLocalGvfsLocation(*folder);
    return 0;
}
