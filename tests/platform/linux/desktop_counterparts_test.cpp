/*
 * Checks which installed application stands in for each system place and that it starts with the
 * right arguments. The fixture points the XDG data folders at a temporary root, where install
 * writes desktop entries that run a recorder script, and launched reads back what the script was
 * given. Launching is asynchronous, so the recorded file is the proof that a program ran.
 * uninstall must run between candidates, or an earlier entry or record would be taken for the
 * present one.
 */
#include <QDBusConnection>
#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <thread>

#include "menu/menu_actions.h"
#include "platform/linux/gio/desktop_counterparts.h"
#include "platform/linux/gio/desktop_entry_panes.h"
#include "platform/linux/gio/desktop_system_paths.h"
#include "platform/linux/gio/gio_launching.h"
#include "platform/linux/linux_script_runner.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

using platform::SystemPlace;
using platform::linux_desktop::counterpartCandidates;
using platform::linux_desktop::DesktopEntryPanes;
using platform::linux_desktop::DesktopSystemPaths;
using platform::linux_desktop::DesktopSystemPlaces;
using platform::linux_desktop::findCounterpart;
using platform::linux_desktop::launchCounterpart;
using platform::linux_desktop::LinuxScriptRunner;
using platform::linux_desktop::xdgApplicationFolders;
using platform::linux_desktop::xdgCurrentDesktops;
using ::testing::ElementsAre;
namespace fs = std::filesystem;

namespace {

// The XDG data folders of a temporary root, on a desktop the test names. Each entry runs a fake
// program that writes the arguments it was given to a file of its own.
class DesktopCounterpartsTest : public ::testing::Test {
protected:
    // The environment is set before a test body runs, so lookups see the temporary folders and not
    // the applications of the machine. The current desktop starts out blank and tests that need
    // one set it.
    DesktopCounterpartsTest()
        : dataHome_("XDG_DATA_HOME", (root_.path() / "home").string()),
          dataDirs_("XDG_DATA_DIRS", (root_.path() / "system").string()),
          desktop_("XDG_CURRENT_DESKTOP", "") {
        // The script takes its output path as the first argument and writes the remaining ones a
        // line each. It writes to a .tmp file and renames it, so a reader waiting for the final
        // name cannot catch it half written.
        auto script = root_.write("bin/recorder", "#!/bin/sh\nout=\"$1\"\nshift\n"
                                                  "printf '%s\\n' \"$@\" > \"$out.tmp\"\n"
                                                  "mv \"$out.tmp\" \"$out\"\n");
        chmod(script.c_str(), 0755);
    }

    // An entry for the ID whose program records its launch in <root>/ran/<ID>.
    fs::path install(const std::string& id, const std::string& keys = "",
                     const std::string& execTail = "%U") {
        // Made on each call because uninstall removes the folder, and the recorder does not create
        // it.
        fs::create_directories(root_.path() / "ran");
        // The keys are added after the Exec line and so belong to the same group; each must end
        // with its own line break. The default %U stands for a list of URLs and gives no argument
        // when there are none.
        return root_.write("system/applications/" + id,
                           "[Desktop Entry]\nType=Application\nName=" + id + "\nExec=\"" +
                               (root_.path() / "bin/recorder").string() + "\" \"" +
                               record(id).string() + "\" " + execTail + "\n" + keys);
    }
    fs::path record(const std::string& id) const { return root_.path() / "ran" / id; }
    // The arguments the program of the ID was started with; none when it did not start.
    std::optional<std::vector<std::string>> launched(const std::string& id) const {
        // Polls for up to 500 * 10 ms = 5 seconds. A program that never starts costs the full
        // wait.
        for (int i = 0; i < 500 && !fs::exists(record(id)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record(id));
        if (!in)
            return std::nullopt;
        // Without arguments printf still writes one empty line, so blank lines are dropped and
        // such a launch gives an empty list. That differs from no value, which means the program
        // did not start.
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (!line.empty())
                lines.push_back(line);
        return lines;
    }
    // Takes the records away too, since the same ID can serve several places, such as
    // org.kde.kinfocenter.desktop for both the About page and system information.
    void uninstall() {
        fs::remove_all(root_.path() / "system/applications");
        fs::remove_all(root_.path() / "ran");
    }

    // Declared before the environment members, because their initializers use its path and members
    // are initialized in order of declaration.
    TempDir root_;
    ScopedEnv dataHome_, dataDirs_, desktop_;
};

// Opens the place as the program does: the About and updates pages as settings pages, the
// software center and the settings as the system's fixed applications, the task manager as the
// Force Quit window's script; the system information application by its identifier.
bool openAsTheProgramDoes(SystemPlace place) {
    // Each branch returns true when the launch was accepted. The launch functions and execute
    // return a failure or nothing, hence the negations.
    switch (place) {
    case SystemPlace::aboutPage:
        return DesktopEntryPanes().openPanel("com.apple.SystemProfiler.AboutExtension").has_value();
    case SystemPlace::softwareUpdate:
        return DesktopEntryPanes()
            .openPanel("com.apple.Software-Update-Settings.extension")
            .has_value();
    case SystemPlace::softwareCenter:
    case SystemPlace::settings: {
        auto fixed = place == SystemPlace::settings ? "/System/Applications/System Settings.app"
                                                    : "/System/Applications/App Store.app";
        auto resolved = DesktopSystemPaths().resolve(fixed);
        // A path with no counterpart comes back unchanged, so comparing it with the fixed one
        // tells whether anything was found.
        return resolved != fixed && !platform::linux_desktop::launchDesktopEntry(resolved);
    }
    case SystemPlace::taskManager: {
        LinuxScriptRunner runner([] { return QDBusConnection(QString()); });
        auto script = runner.scriptWithSource(menu::forceQuitScript);
        return script && !script->execute();
    }
    default: {
        auto found = findCounterpart(place, xdgApplicationFolders(), xdgCurrentDesktops());
        return found && !launchCounterpart(*found);
    }
    }
}

// Installs one candidate at a time, so each has to be found by itself, whatever its rank. With
// nothing installed, the place must be reported as missing and opening it must fail.
TEST_F(DesktopCounterpartsTest, EachCandidateOpensItsPlaceWithItsArgumentsAndNoneMeansNoPlace) {
    struct Case {
        SystemPlace place;
        std::vector<std::string> ids;
    };
    // The desktop entries of each place, as the desktops ship them.
    std::vector<Case> table{
        {SystemPlace::aboutPage,
         {"gnome-about-panel.desktop", "gnome-info-overview-panel.desktop",
          "kcm_about-distro.desktop", "org.kde.kinfocenter.desktop", "xfce4-about.desktop",
          "mate-about.desktop", "lxqt-about.desktop", "cinnamon-settings-info.desktop"}},
        {SystemPlace::systemInformation,
         {"org.kde.kinfocenter.desktop", "hardinfo2.desktop", "hardinfo.desktop"}},
        {SystemPlace::softwareUpdate,
         {"org.gnome.Software.desktop", "update-manager.desktop", "org.kde.discover.desktop",
          "mintupdate.desktop"}},
        {SystemPlace::softwareCenter,
         {"org.gnome.Software.desktop", "org.kde.discover.desktop", "mintinstall.desktop",
          "io.elementary.appcenter.desktop"}},
        {SystemPlace::settings,
         {"org.gnome.Settings.desktop", "gnome-control-center.desktop", "systemsettings.desktop",
          "xfce-settings-manager.desktop", "mate-control-center.desktop", "lxqt-config.desktop",
          "cinnamon-settings.desktop"}},
        {SystemPlace::taskManager,
         {"org.gnome.SystemMonitor.desktop", "gnome-system-monitor.desktop",
          "org.kde.plasma-systemmonitor.desktop", "org.kde.ksysguard.desktop",
          "xfce4-taskmanager.desktop", "org.xfce.taskmanager.desktop",
          "mate-system-monitor.desktop", "lxtask.desktop", "qps.desktop"}},
    };
    // The pages that the application's own argument opens.
    const std::map<std::pair<SystemPlace, std::string>, std::vector<std::string>> arguments{
        {{SystemPlace::softwareUpdate, "org.gnome.Software.desktop"}, {"--mode=updates"}},
        {{SystemPlace::softwareUpdate, "org.kde.discover.desktop"}, {"--mode", "update"}},
    };
    // One object serves all the rounds, so has must look at the folders anew on each call to
    // notice entries that come and go.
    DesktopSystemPlaces places;
    for (const auto& c : table) {
        std::vector<std::string> listed;
        for (const auto& candidate : counterpartCandidates(c.place))
            listed.emplace_back(candidate.id);
        // Compares the order as well as the IDs, so a change to the candidate table has to be
        // repeated here.
        EXPECT_EQ(listed, c.ids);
        uninstall();
        EXPECT_FALSE(places.has(c.place));
        EXPECT_FALSE(openAsTheProgramDoes(c.place));
        for (const auto& id : c.ids) {
            SCOPED_TRACE(id);
            uninstall();
            install(id);
            EXPECT_TRUE(places.has(c.place));
            ASSERT_TRUE(openAsTheProgramDoes(c.place));
            // A candidate not listed in the map is expected to start with no arguments.
            auto expected = arguments.contains({c.place, id}) ? arguments.at({c.place, id})
                                                              : std::vector<std::string>{};
            // A program that did not start gives no value, which is unequal even to an empty list
            // of expected arguments.
            EXPECT_EQ(launched(id), expected);
        }
    }
}

// The names in XDG_CURRENT_DESKTOP are tried from left to right, before the order of the candidate
// table. For "LXDE:XFCE" lxtask is found, although xfce4-taskmanager stands earlier in the table.
// In "ubuntu:GNOME" the first name matches nothing here and GNOME decides.
TEST_F(DesktopCounterpartsTest, TheCurrentDesktopsOwnComeFirstInTheirOrder) {
    install("org.gnome.SystemMonitor.desktop", "OnlyShowIn=GNOME;\n");
    install("gnome-system-monitor.desktop");
    install("xfce4-taskmanager.desktop");
    install("lxtask.desktop");
    struct Case {
        const char* desktops;
        const char* found;
    };
    std::vector<Case> table{
        {"XFCE", "xfce4-taskmanager.desktop"},
        {"LXDE:XFCE", "lxtask.desktop"},
        {"ubuntu:GNOME", "org.gnome.SystemMonitor.desktop"},
        // GNOME's own entry shows only there; elsewhere the table's order holds.
        {"KDE", "gnome-system-monitor.desktop"},
        {"", "gnome-system-monitor.desktop"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.desktops);
        // Lives for one round of the loop and stands in for the fixture's blank desktop.
        ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktops);
        auto found = findCounterpart(SystemPlace::taskManager, xdgApplicationFolders(),
                                     xdgCurrentDesktops());
        ASSERT_TRUE(found);
        EXPECT_EQ(found->entry.filename(), c.found);
    }
}

// The quoted text must arrive as one argument with %% turned into a single percent sign. %U and %f
// vanish because no files are passed, and the argument for the updates page goes last.
TEST_F(DesktopCounterpartsTest, ArgumentsFollowTheEntrysOwnWordsWithoutAShell) {
    auto marker = root_.path() / "injected";
    install("org.gnome.Software.desktop", "",
            "--flag \"100%% sure; touch " + marker.string() + "\" %U %f");
    auto found =
        findCounterpart(SystemPlace::softwareUpdate, xdgApplicationFolders(), xdgCurrentDesktops());
    ASSERT_TRUE(found);
    // found->arguments holds just what the place adds; the entry's own words join them at launch.
    EXPECT_THAT(found->arguments, ElementsAre("--mode=updates"));
    ASSERT_EQ(launchCounterpart(*found), std::nullopt);
    EXPECT_EQ(launched("org.gnome.Software.desktop"),
              (std::vector<std::string>{"--flag", "100% sure; touch " + marker.string(),
                                        "--mode=updates"}));
    // Had a shell split the text at the semicolon, touch would have created this file. The check
    // comes after launched has seen the program's record, so it does not run too early.
    EXPECT_FALSE(fs::exists(marker));
}

// The dock has no candidates, so even an entry with a fitting name does not make it available.
// Network locations and shortcuts depend on a tool at a given path instead of on a desktop entry.
TEST_F(DesktopCounterpartsTest, NoDockAnywhereAndTheToolsWhereTheyAreInstalled) {
    DesktopSystemPlaces places;
    EXPECT_EQ(places.networkLocationsTool, "/usr/sbin/scselect");
    EXPECT_EQ(places.shortcutsTool, "/usr/bin/shortcuts");
    install("com.apple.dock.desktop");
    EXPECT_FALSE(places.has(SystemPlace::dock));
    EXPECT_TRUE(counterpartCandidates(SystemPlace::dock).empty());
    // The default paths are checked above and then pointed into the temporary root, so the result
    // does not depend on the tools of the machine.
    places.networkLocationsTool = (root_.path() / "bin/scselect").string();
    places.shortcutsTool = (root_.path() / "bin/shortcuts").string();
    EXPECT_FALSE(places.has(SystemPlace::networkLocations));
    EXPECT_FALSE(places.has(SystemPlace::shortcuts));
    // A file that cannot run is no tool.
    root_.write("bin/scselect", "#!/bin/sh\n");
    root_.write("bin/shortcuts", "#!/bin/sh\n");
    EXPECT_FALSE(places.has(SystemPlace::networkLocations));
    // Changing the mode alone turns the answer, so has checks the permission on each call and not
    // just that the file exists.
    chmod(places.networkLocationsTool.c_str(), 0755);
    chmod(places.shortcutsTool.c_str(), 0755);
    EXPECT_TRUE(places.has(SystemPlace::networkLocations));
    EXPECT_TRUE(places.has(SystemPlace::shortcuts));
}

// Nothing is installed in the fixture's folders, so the search for a task manager comes up empty.
// The script itself can still be made; it is running it that fails, with a message that can be
// shown to the user.
TEST_F(DesktopCounterpartsTest, TheForceQuitScriptSaysWhenThereIsNoTaskManager) {
    LinuxScriptRunner runner([] { return QDBusConnection(QString()); });
    auto script = runner.scriptWithSource(menu::forceQuitScript);
    ASSERT_TRUE(script);
    auto failure = script->execute();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->message, "This desktop has no task manager.");
}

} // namespace
