#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/gio/mount_visibility.h"
#include "platform/linux/xdg_login_items.h"

class QSocketNotifier;

namespace platform::linux_desktop {

// The mounted volumes as a file manager shows them: the root, the user's mounts from the mount
// table, then the GVfs locations. The table is read again at every listing; the names and
// localities found then are kept until the next listing, or until the kernel reports that the
// table changed, which is also told to changed. Main thread only.
class MountTableVolumes : public StatvfsVolumes {
public:
    // The mount table (the form of /proc/self/mountinfo) and the folder of label links (the form
    // of /dev/disk/by-label).
    MountTableVolumes(std::string mountInfoPath = "/proc/self/mountinfo",
                      std::string labelFolder = "/dev/disk/by-label",
                      std::function<void()> changed = {});
    ~MountTableVolumes() override;

    std::expected<std::vector<Url>, Failure> mountedVolumeURLs() override;
    std::expected<std::optional<std::string>, Failure>
    volumeLocalizedName(const Url& volume) override;
    std::expected<std::optional<bool>, Failure> volumeIsLocal(const Url& volume) override;

private:
    struct Volume {
        Url url;
        std::string path;
        std::optional<MountEntry> mount; // none for a GVfs location
        bool isRoot = false;
        std::optional<std::optional<std::string>> name; // read when first asked
    };
    std::expected<void, Failure> list();
    Volume* find(const Url& volume);
    std::optional<std::string> nameOf(const Volume& volume) const;

    std::string mountInfoPath_;
    std::string labelFolder_;
    std::function<void()> changed_;
    int watchFd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::optional<std::vector<Volume>> volumes_;
};

// The context of the mount filter for this process's user.
MountContext currentMountContext();

} // namespace platform::linux_desktop
