/*
 * Resolves Mac system application paths to desktop entry files found in a temporary applications
 * folder. Two callbacks feed the resolver: one gives the folders to walk and counts its calls, the
 * other names the running desktop.
 */
#include <gtest/gtest.h>

#include "platform/linux/gio/desktop_system_paths.h"
#include "support/temp_dir.h"

using platform::linux_desktop::DesktopSystemPaths;

TEST(DesktopSystemPaths, TheSystemsApplicationsAreTheirFirstEntryThatShowsHere) {
    TempDir dir;
    auto entry = [&](const std::string& id, const std::string& keys) {
        return dir
            .write("applications/" + id,
                   "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=true\n" + keys)
            .string();
    };
    // GNOME's settings entry exists as well, but the desktop reported below is XFCE, so OnlyShowIn
    // rules this one out and the XFCE entry must win.
    entry("org.gnome.Settings.desktop", "OnlyShowIn=GNOME;\n");
    auto xfce = entry("xfce-settings-manager.desktop", "OnlyShowIn=XFCE;\n");
    auto discover = entry("org.kde.discover.desktop", "");
    int walks = 0;
    DesktopSystemPaths paths(
        [&] {
            ++walks;
            return std::vector<std::filesystem::path>{dir.path() / "applications"};
        },
        [] { return std::vector<std::string>{"XFCE"}; });
    EXPECT_EQ(paths.resolve("/System/Applications/System Settings.app"), xfce);
    EXPECT_EQ(paths.resolve("/System/Applications/App Store.app"), discover);
    // Found once for the run.
    std::filesystem::remove(xfce);
    EXPECT_EQ(paths.resolve("/System/Applications/System Settings.app"), xfce);
    // Two different applications were looked up, one walk each. The third resolve added none and
    // still gave the removed file, so it came from the remembered result.
    EXPECT_EQ(walks, 2);
    // Without an entry for it, and for every other path, the path as written.
    for (auto fixed : {"/System/Library/CoreServices/Dock.app",
                       "/System/Applications/Shortcuts.app", "/Applications"})
        EXPECT_EQ(paths.resolve(fixed), fixed);
    DesktopSystemPaths none([] { return std::vector<std::filesystem::path>{}; },
                            [] { return std::vector<std::string>{}; });
    EXPECT_EQ(none.resolve("/System/Applications/App Store.app"),
              "/System/Applications/App Store.app");
}
