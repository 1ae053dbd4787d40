/*
 * Checks how DesktopEntryPanes turns a settings panel identifier into a desktop entry, whether
 * that entry counts on the current desktop, and how its program is started. The entries are
 * written to a user folder and a system folder under a temporary one. The panes object gets both
 * folders and the desktop names through callbacks, so a test can change them between calls.
 */
#include <chrono>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

#include "platform/linux/gio/desktop_entry_panes.h"
#include "support/temp_dir.h"

using platform::linux_desktop::DesktopEntryPanes;
namespace fs = std::filesystem;

namespace {

// `extra` comes last and must end its own lines. The default program, "true", exists on the
// system, so an entry counts unless `extra` says otherwise.
std::string entry(const std::string& extra, const std::string& exec = "true") {
    return "[Desktop Entry]\nType=Application\nName=Panel\nExec=" + exec + "\n" + extra;
}

class DesktopEntryPanesTest : public ::testing::Test {
protected:
    DesktopEntryPanesTest()
        : panes(
              [this] {
                  // The user's folder comes first, which gives its entries precedence over the
                  // system's.
                  return std::vector<fs::path>{user, system};
              },
              [this] { return desktops; }) {}

    TempDir dir;
    // These two use `dir` in their initialisers, so they have to stay declared after it.
    fs::path user = dir.mkdir("home/applications");
    fs::path system = dir.mkdir("usr/applications");
    std::vector<std::string> desktops{"KDE"};
    DesktopEntryPanes panes;
};

TEST_F(DesktopEntryPanesTest, AKnownIdentifierStandsForItsCandidatesOnThisDesktop) {
    const std::string loginItems = "com.apple.LoginItems-Settings.extension";
    dir.write("usr/applications/kcm_autostart.desktop", entry("OnlyShowIn=KDE;\n"));
    dir.write("usr/applications/xfce-session-settings.desktop", entry("OnlyShowIn=XFCE;\n"));
    struct Case {
        std::vector<std::string> desktops;
        std::optional<std::string> entry;
    };
    // Each entry is limited to one desktop by OnlyShowIn, so another desktop, or none at all,
    // leaves no candidate.
    std::vector<Case> cases{
        {{"KDE"}, "kcm_autostart.desktop"},
        {{"XFCE"}, "xfce-session-settings.desktop"},
        {{"ubuntu", "GNOME"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& test : cases) {
        desktops = test.desktops;
        auto found = panes.panelEntry(loginItems);
        EXPECT_EQ(found ? std::optional(found->filename().string()) : std::nullopt, test.entry);
        EXPECT_EQ(panes.hasPanel(loginItems), test.entry.has_value());
    }
    // No desktop has a panel that grants control of other applications' windows.
    dir.write("usr/applications/com.apple.preference.security?Privacy_Accessibility.desktop",
              entry(""));
    EXPECT_FALSE(panes.hasPanel("com.apple.preference.security?Privacy_Accessibility"));
    EXPECT_EQ(DesktopEntryPanes::candidateIDs("com.apple.ControlCenter-Settings.extension"),
              std::vector<std::string>{"panel-preferences.desktop"});
}

TEST_F(DesktopEntryPanesTest, AnyOtherIdentifierIsADesktopFileID) {
    dir.write("usr/applications/org.example.Panel.desktop", entry(""));
    dir.write("usr/applications/kde/network.desktop", entry(""));
    EXPECT_TRUE(panes.hasPanel("org.example.Panel"));
    EXPECT_TRUE(panes.hasPanel("org.example.Panel.desktop"));
    // A dash in a desktop file ID can stand for a subfolder, so this finds kde/network.desktop.
    // The same entry written as a path is refused below, as is a path that climbs out of the
    // folder to an existing file.
    EXPECT_TRUE(panes.hasPanel("kde-network.desktop"));
    EXPECT_FALSE(panes.hasPanel("org.example.Missing"));
    EXPECT_FALSE(panes.hasPanel("../usr/applications/org.example.Panel"));
    EXPECT_FALSE(panes.hasPanel("kde/network"));
}

TEST_F(DesktopEntryPanesTest, OnlyEntriesThatGIOCanStartAndThatShowHereCount) {
    struct Case {
        const char* name;
        std::string userEntry;
        std::string systemEntry;
        bool counts;
    };
    // An empty string means that no file is written. In the first two cases the system's entry
    // would do by itself, but the user's entry of the same name decides, even when it rules the
    // panel out.
    std::vector<Case> cases{
        {"a user's entry deletes the system's", entry("Hidden=true\n"), entry(""), false},
        {"a user's entry replaces the system's", entry("NotShowIn=KDE;\n"), entry(""), false},
        {"the system's alone", "", entry(""), true},
        {"its program is not installed", "", entry("TryExec=/nonexistent/program\n"), false},
        {"not shown here", "", entry("NotShowIn=GNOME;KDE;\n"), false},
        {"only shown elsewhere", "", entry("OnlyShowIn=GNOME;\n"), false},
        {"no application", "", "[Desktop Entry]\nType=Link\nName=Panel\nURL=https://x/\n", false},
        {"not an entry at all", "", "garbage\n\x01\xff", false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Both files go first, so that an entry from the case before can't answer for this one.
        fs::remove(user / "panel.desktop");
        fs::remove(system / "panel.desktop");
        if (!test.userEntry.empty())
            dir.write("home/applications/panel.desktop", test.userEntry);
        if (!test.systemEntry.empty())
            dir.write("usr/applications/panel.desktop", test.systemEntry);
        EXPECT_EQ(panes.hasPanel("panel"), test.counts);
    }
}

TEST_F(DesktopEntryPanesTest, OpeningStartsTheEntrysProgramWithoutAShell) {
    // A shell would end the command at the semicolon and run the touch. Started directly, the
    // program gets the whole name as one argument and creates a file called just that.
    auto marker = dir.path() / "started; $(touch injected)";
    auto script = dir.write("bin/panel", "#!/bin/sh\ntouch \"$1\"\n");
    chmod(script.c_str(), 0755);
    dir.write("usr/applications/panel.desktop",
              entry("", "\"" + script.string() + "\" \"" + marker.string() + "\""));
    ASSERT_TRUE(panes.openPanel("panel"));
    // openPanel may return before the program has done its work, so this polls for up to 500 times
    // 10 ms, or 5 seconds.
    for (int i = 0; i < 500 && !fs::exists(marker); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(fs::exists(marker));
    // Looks both in the test's folder and in the working directory, as the relative name could end
    // up in either.
    EXPECT_FALSE(fs::exists(dir.path() / "injected"));
    EXPECT_FALSE(fs::exists("injected"));

    auto missing = panes.openPanel("com.apple.preference.security?Privacy_Accessibility");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().description, "This desktop has no such settings panel.");
}

} // namespace
