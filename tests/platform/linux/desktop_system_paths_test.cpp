#include <gtest/gtest.h>

#include "platform/linux/gio/desktop_system_paths.h"
#include "platform/sim/sim_desktop_entries.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

using platform::DesktopEntry;
using platform::linux_desktop::DesktopSystemPaths;
using platform::linux_desktop::showsOnDesktops;

TEST(DesktopSystemPaths, OnlyShowInAndNotShowInFollowTheDesktopsInOrder) {
    struct Case {
        std::string keys;
        std::vector<std::string> desktops;
        bool shows;
    };
    std::vector<Case> table{
        {"", {}, true},
        {"", {"GNOME"}, true},
        {"OnlyShowIn=GNOME;\n", {"GNOME"}, true},
        {"OnlyShowIn=GNOME;\n", {"KDE"}, false},
        {"OnlyShowIn=GNOME;\n", {}, false},
        {"OnlyShowIn=GNOME;\n", {"ubuntu", "GNOME"}, true},
        {"NotShowIn=KDE;\n", {"KDE"}, false},
        {"NotShowIn=KDE;\n", {"XFCE"}, true},
        {"OnlyShowIn=XFCE;\nNotShowIn=GNOME;\n", {"GNOME", "XFCE"}, false},
        {"OnlyShowIn=XFCE;\nNotShowIn=GNOME;\n", {"XFCE", "GNOME"}, true},
    };
    for (auto& c : table) {
        auto data = "[Desktop Entry]\nType=Application\nName=A\nExec=true\n" + c.keys;
        EXPECT_EQ(showsOnDesktops(data, c.desktops), c.shows) << c.keys;
    }
    EXPECT_FALSE(showsOnDesktops("not a desktop entry", {}));
}

TEST(DesktopSystemPaths, TheSystemsApplicationsAreTheirFirstEntryThatShowsHere) {
    TempDir dir;
    ScopedEnv desktopName("XDG_CURRENT_DESKTOP", "XFCE");
    auto entry = [&](const std::string& id, const std::string& keys) {
        auto file =
            dir.write(id, "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=true\n" + keys);
        return DesktopEntry{id, id, file.string(), std::nullopt, std::nullopt};
    };
    platform::sim::SimDesktopEntries entries;
    entries.list = {entry("org.gnome.Settings.desktop", "OnlyShowIn=GNOME;\n"),
                    entry("xfce-settings-manager.desktop", "OnlyShowIn=XFCE;\n"),
                    entry("org.kde.discover.desktop", "")};
    DesktopSystemPaths paths(entries);
    EXPECT_EQ(paths.resolve("/System/Applications/System Settings.app"), entries.list[1].file);
    EXPECT_EQ(paths.resolve("/System/Applications/App Store.app"), entries.list[2].file);
    // Found once for the run.
    int listings = entries.listings;
    entries.list.clear();
    EXPECT_EQ(paths.resolve("/System/Applications/System Settings.app"),
              (dir.path() / "xfce-settings-manager.desktop").string());
    EXPECT_EQ(entries.listings, listings);
    // Without an entry for it, and for every other path, the path as written.
    EXPECT_EQ(paths.resolve("/System/Library/CoreServices/Dock.app"),
              "/System/Library/CoreServices/Dock.app");
    EXPECT_EQ(paths.resolve("/Applications"), "/Applications");
    DesktopSystemPaths none(entries);
    EXPECT_EQ(none.resolve("/System/Applications/Shortcuts.app"),
              "/System/Applications/Shortcuts.app");
    EXPECT_EQ(none.resolve("/System/Applications/App Store.app"),
              "/System/Applications/App Store.app");
}
