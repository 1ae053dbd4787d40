#pragma once

#include <filesystem>
#include <string>

#include "platform/desktop/login_items.h"
#include "platform/files/volumes.h"

namespace platform::linux_desktop {

// The login item as an XDG autostart entry. An entry switched off in the desktop's settings
// (Hidden=true, or X-GNOME-Autostart-enabled=false as GNOME writes it) counts as registered but
// waiting for approval, and registering leaves it as it is. A new entry says it is on in both
// ways that desktops read.
class XdgLoginItems : public LoginItems {
public:
    // The folder of autostart entries and the program to start.
    XdgLoginItems(std::filesystem::path autostartFolder, std::string executable);
    // ~/.config/autostart (or $XDG_CONFIG_HOME/autostart) and this program.
    XdgLoginItems();

    Status status() const override;
    std::expected<void, Failure> registerMainApplication() override;
    std::expected<void, Failure> unregisterMainApplication() override;

    std::filesystem::path entryPath() const { return folder_ / "pomodeck-revela.desktop"; }

private:
    std::filesystem::path folder_;
    std::string executable_;
};

// The text of an Exec key that runs exactly that program with no arguments: quoted and escaped
// by the Desktop Entry rules, so that no character of the path is taken as syntax.
std::string desktopEntryExec(const std::string& program);

// Read-only volumes through statvfs; the volume list is its subclasses'.
class StatvfsVolumes : public Volumes {
public:
    // The mount table (the form of /proc/self/mountinfo) and the block devices (/sys/block).
    explicit StatvfsVolumes(std::string mountInfoPath = "/proc/self/mountinfo",
                            std::string blockFolder = "/sys/block")
        : mountInfoPath_(std::move(mountInfoPath)), blockFolder_(std::move(blockFolder)) {}
    std::expected<std::optional<bool>, Failure> isReadOnly(const std::string& path) override;
    bool isDiskImage(const std::string& path) override;

private:
    std::string mountInfoPath_;
    std::string blockFolder_;
};

} // namespace platform::linux_desktop
