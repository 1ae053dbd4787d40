/*
 * Starts real GTK windows from a Python helper and checks how platform::runningApplications() and
 * platform::workspace() name, order, activate and launch their processes. The constructor points
 * the XDG variables and PATH at a temporary folder, so the desktop entries that count are those a
 * test puts there. A test then calls open(), waits with listed() until the process appears under
 * the expected name, and only then looks at its fields. open() also refills lastWindows_, so
 * setOnLastWindows() and direct reads of that list must come before the next open().
 */
#include <cctype>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/desktop/running_applications.h"
#include "platform/desktop/workspace.h"
#include "support/helper_process.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_data.h"
#include "support/x11_test.h"
#include "support/x_server.h"

using platform::ActivationPolicy;
using platform::RunningApplication;

namespace {

// Windows of helper processes under Openbox, with desktop entries in a temporary data folder.
class RunningApplicationsTest : public ::testing::Test {
protected:
    // A real window manager keeps the client list and carries out the requests.
    void SetUp() override { REVELA_NEEDS_USER_DESKTOP(); }

    // The member initialisers use root_, which works because root_ is declared before the three
    // ScopedEnv members. XDG_DATA_DIRS names a folder that the fixture does not create, which
    // keeps the machine's installed entries out of the matching. /usr/bin stays on PATH behind the
    // temporary bin folder because the tool scripts call touch.
    RunningApplicationsTest()
        : dataHome_("XDG_DATA_HOME", (root_.path() / "data").string()),
          dataDirs_("XDG_DATA_DIRS", (root_.path() / "none").string()),
          path_("PATH", (root_.path() / "bin").string() + ":/usr/bin:/bin") {
        auto tool = root_.write("bin/example-editor", "#!/bin/sh\n");
        chmod(tool.c_str(), 0755);
        entry("example-editor.desktop",
              "Name=Example Editor\nExec=example-editor %F\nStartupWMClass=ExampleEditor\n");
        // Exec is the interpreter that runs each helper, so a helper whose class and properties
        // match no other entry becomes "Window Helper". Tests about processes without such an
        // entry remove this file first.
        entry("helper.desktop", "Name=Window Helper\nExec=/usr/bin/python3\n");
    }

    // The group header and Type are put in front, so body holds just the remaining keys, each
    // ended by a newline.
    void entry(const std::string& id, const std::string& body) {
        root_.write("data/applications/" + id, "[Desktop Entry]\nType=Application\n" + body);
    }

    // A helper process with a window per title; each window gets the class and instance.
    std::unique_ptr<HelperProcess> open(std::vector<std::string> titles, const std::string& klass,
                                        bool skipTaskbar = false) {
        // Starting empty makes index 0 the first window of this call.
        lastWindows_.clear();
        std::vector<std::string> argv{"/usr/bin/python3",
                                      testDataPath("support/tools/gtk_windows.py")};
        // The flag is repeated in front of each title: "One" and "Two" with skipTaskbar give
        // --skip-taskbar One --skip-taskbar Two.
        for (auto& title : titles) {
            if (skipTaskbar)
                argv.push_back("--skip-taskbar");
            argv.push_back(title);
        }
        // These variables keep GTK from loading the accessibility bridge and GSettings from using
        // the user's stored settings.
        auto helper = std::make_unique<HelperProcess>(
            argv, std::map<std::string, std::string>{{"NO_AT_BRIDGE", "1"},
                                                     {"GSETTINGS_BACKEND", "memory"}});
        // The helper reports one line per window, and a window can be addressed only once its line
        // has come. If a line does not come, the test is marked failed and the loop ends, so the
        // returned helper may then have fewer windows than titles.
        for (std::size_t i = 0; i < titles.size(); ++i) {
            auto line = helper->waitFor("window ");
            EXPECT_TRUE(line) << "no window from the helper";
            if (!line)
                break;
            // The ID is whatever follows the last space, so text between the prefix and the ID
            // does no harm.
            auto xid = line->substr(line->rfind(' ') + 1);
            // The class is changed on a window that exists already, so the window manager may list
            // it for a moment under its earlier class. "Twin" gives the class Twin and the
            // instance Twin-instance.
            EXPECT_EQ(runX11Command("xdotool set_window --class " + klass + " --classname " +
                                    klass + "-instance " + xid),
                      0);
            lastWindows_.push_back(xid);
        }
        return helper;
    }

    // Sets a text property on the windows that the last open() made, as a client sets its own.
    void setOnLastWindows(const std::string& property, const std::string& value) {
        // The -f option tells xprop to store the value as UTF-8 text (8u), which it could not know
        // for a property it has no format for. The value stands in single quotes and so must not
        // contain one.
        for (auto& xid : lastWindows_)
            EXPECT_EQ(runX11Command("xprop -id " + xid + " -f " + property + " 8u -set " +
                                    property + " '" + value + "'"),
                      0);
    }

    std::vector<RunningApplication> applications() {
        return platform::runningApplications().runningApplications();
    }
    // Gives a copy, which stays valid after the list is gone, or nullopt while the process has no
    // entry in the list.
    std::optional<RunningApplication> applicationOf(pid_t pid) {
        for (auto& application : applications())
            if (application.processIdentifier == pid)
                return application;
        return std::nullopt;
    }
    // Waits until the window manager lists the process's windows.
    bool listed(pid_t pid, const std::string& name) {
        // The name is compared as well as the process, because open() sets the class after the
        // window is made; waiting for the process alone could catch it under a name that is about
        // to change.
        return pumpEventsUntil([&] {
            auto application = applicationOf(pid);
            return application && application->localizedName == name;
        });
    }

    // Declared first so that the folder exists before the environment names it and outlives the
    // variables that point into it.
    TempDir root_;
    ScopedEnv dataHome_, dataDirs_, path_;
    std::vector<std::string> lastWindows_;
};

// Both helpers run /usr/bin/python3, which is the Exec of helper.desktop. That the first one is
// still "Example Editor" shows that StartupWMClass wins over the executable; the second has a
// class no entry knows and falls through to the executable.
TEST_F(RunningApplicationsTest, EntriesMatchByClassThenByExecutable) {
    auto editor = open({"Draft"}, "ExampleEditor");
    auto other = open({"Other"}, "SomethingElse");
    ASSERT_TRUE(listed(editor->pid(), "Example Editor"));
    ASSERT_TRUE(listed(other->pid(), "Window Helper"));
    auto byClass = *applicationOf(editor->pid());
    // The identifier is the entry's file name without ".desktop".
    EXPECT_EQ(byClass.bundleIdentifier, "example-editor");
    EXPECT_EQ(byClass.bundleURL,
              platform::Url::fileURLWithPath(
                  (root_.path() / "data/applications/example-editor.desktop").string()));
    EXPECT_EQ(byClass.activationPolicy, ActivationPolicy::regular);
    auto byExecutable = *applicationOf(other->pid());
    EXPECT_EQ(byExecutable.bundleIdentifier, "helper");
}

// Class and executable alone would make both processes "Window Helper". The GTK property gives the
// ID without the suffix and the KDE one gives it with ".desktop", and either must lead to the same
// entry.
TEST_F(RunningApplicationsTest, TheApplicationIdThatAWindowNamesComesFirst) {
    auto gtk = open({"Gtk"}, "Unrelated");
    setOnLastWindows("_GTK_APPLICATION_ID", "example-editor");
    auto kde = open({"Kde"}, "Unrelated");
    setOnLastWindows("_KDE_NET_WM_DESKTOP_FILE", "example-editor.desktop");
    ASSERT_TRUE(listed(gtk->pid(), "Example Editor"));
    ASSERT_TRUE(listed(kde->pid(), "Example Editor"));
    EXPECT_EQ(applicationOf(kde->pid())->bundleIdentifier, "example-editor");
}

// The text editor's two entries as a distribution installs them, both running the helper's
// program; the settings dialog's ID sorts first.
TEST_F(RunningApplicationsTest, TheTextEditorIsItsOwnEntryNotItsSettingsDialog) {
    // Without this, helper.desktop would also claim the interpreter and compete with the two
    // entries under test.
    std::filesystem::remove(root_.path() / "data/applications/helper.desktop");
    // Entries that run "mousepad" now resolve through PATH to the interpreter that the helper
    // processes run.
    std::filesystem::create_symlink("/usr/bin/python3", root_.path() / "bin/mousepad");
    for (auto name : {"org.xfce.mousepad-settings.desktop", "org.xfce.mousepad.desktop"})
        std::filesystem::copy_file(
            testDataPath(std::string("platform/linux/data/mousepad/") + name),
            root_.path() / "data/applications" / name);
    auto named = open({"Notes"}, "Mousepad");
    setOnLastWindows("_GTK_APPLICATION_ID", "org.xfce.mousepad");
    // This window names no application ID, so the choice between the two entries rests on its
    // class and executable.
    auto unnamed = open({"Draft"}, "Mousepad");
    ASSERT_TRUE(listed(named->pid(), "Mousepad"));
    ASSERT_TRUE(listed(unnamed->pid(), "Mousepad"));
    EXPECT_EQ(applicationOf(named->pid())->bundleIdentifier, "org.xfce.mousepad");
    EXPECT_EQ(applicationOf(unnamed->pid())->bundleURL,
              platform::Url::fileURLWithPath(
                  (root_.path() / "data/applications/org.xfce.mousepad.desktop").string()));
}

TEST_F(RunningApplicationsTest, OneApplicationPerProcessInTheOrderOfFirstWindows) {
    auto first = open({"One", "Two"}, "Twin");
    // The first process must be listed before the second starts, or the order of their windows
    // would be left to chance.
    ASSERT_TRUE(listed(first->pid(), "Window Helper"));
    auto second = open({"Three"}, "Single");
    ASSERT_TRUE(listed(second->pid(), "Window Helper"));
    // Other processes may own windows on the same display, so the list is narrowed to the two
    // helpers. A process listed once per window would give first, first, second and fail the
    // comparison.
    std::vector<pid_t> order;
    for (auto& application : applications())
        if (application.processIdentifier == first->pid() ||
            application.processIdentifier == second->pid())
            order.push_back(application.processIdentifier);
    EXPECT_EQ(order, (std::vector<pid_t>{first->pid(), second->pid()}));
}

TEST_F(RunningApplicationsTest, ProcessesWithOnlySkippedWindowsAreAccessories) {
    auto panel = open({"Panel"}, "Panel", true);
    ASSERT_TRUE(listed(panel->pid(), "Window Helper"));
    EXPECT_EQ(applicationOf(panel->pid())->activationPolicy, ActivationPolicy::accessory);
}

TEST_F(RunningApplicationsTest, WithoutAnEntryTheClassNamesTheApplication) {
    // With this entry gone, neither class nor executable matches anything, which leaves the class
    // as the name and no identifier or URL.
    std::filesystem::remove(root_.path() / "data/applications/helper.desktop");
    auto plain = open({"Plain"}, "PlainTool");
    ASSERT_TRUE(listed(plain->pid(), "PlainTool"));
    EXPECT_FALSE(applicationOf(plain->pid())->bundleIdentifier);
    EXPECT_FALSE(applicationOf(plain->pid())->bundleURL);
    EXPECT_TRUE(platform::runningApplications().isProcessRunning(plain->pid()));
    // The number is saved because reset() leaves plain null. The check follows at once, so the
    // helper must have ended by the time its destructor returns.
    auto pid = plain->pid();
    plain.reset();
    EXPECT_FALSE(platform::runningApplications().isProcessRunning(pid));
}

// Who has the active window, as the window manager says.
std::optional<std::int32_t> frontmostProcess() {
    // While no application is frontmost the answer is nullopt, which equals no process ID, so the
    // waits built on it simply go on.
    auto frontmost = platform::workspace().frontmostApplication();
    return frontmost ? std::optional(frontmost->processIdentifier) : std::nullopt;
}

TEST_F(RunningApplicationsTest, OpeningARunningApplicationBringsItForwardWithoutASecondOne) {
    // The replaced script creates this file when it runs. The editor's window belongs to a Python
    // helper, not to the script, so the file appears only if the entry is launched.
    auto launched = root_.path() / "launched";
    auto tool = root_.write("bin/example-editor", "#!/bin/sh\ntouch '" + launched.string() + "'\n");
    chmod(tool.c_str(), 0755);
    auto editor = open({"Draft"}, "ExampleEditor");
    auto other = open({"Other"}, "SomethingElse");
    ASSERT_TRUE(listed(editor->pid(), "Example Editor"));
    ASSERT_TRUE(listed(other->pid(), "Window Helper"));
    // The anchors keep longer titles that contain "Other" from matching. The output ends in a
    // newline, which is trimmed before the ID goes into the next command.
    auto otherWindow = captureX11Command("xdotool search --name '^Other$' | head -1");
    while (!otherWindow.empty() && std::isspace(static_cast<unsigned char>(otherWindow.back())))
        otherWindow.pop_back();
    ASSERT_FALSE(otherWindow.empty());
    ASSERT_EQ(runX11Command("xdotool windowactivate --sync " + otherWindow), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return frontmostProcess() == other->pid(); }));

    auto bundle = applicationOf(editor->pid())->bundleURL;
    ASSERT_TRUE(bundle);
    platform::runningApplications().openApplication(*bundle, {.activates = true});
    EXPECT_TRUE(pumpEventsUntil([&] { return frontmostProcess() == editor->pid(); }));
    // That nothing was launched cannot be waited for, so a wrongly started script gets 300 ms to
    // leave its file.
    pumpEventsFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(launched));

    // Activation by process.
    platform::runningApplications().activate(*applicationOf(other->pid()), 0);
    EXPECT_TRUE(pumpEventsUntil([&] { return frontmostProcess() == other->pid(); }));

    // Opening its entry, as choosing its row in the menu does, brings it forward as well.
    platform::workspace().openURL(*bundle);
    EXPECT_TRUE(pumpEventsUntil([&] { return frontmostProcess() == editor->pid(); }));
    pumpEventsFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(launched));
}

TEST_F(RunningApplicationsTest, AMinimisedApplicationComesBackWhenOpened) {
    auto editor = open({"Draft"}, "ExampleEditor");
    // Taken now because the next open() clears the list; at() throws if no window was reported.
    auto editorWindow = lastWindows_.at(0);
    auto other = open({"Other"}, "SomethingElse");
    auto otherWindow = lastWindows_.at(0);
    ASSERT_TRUE(listed(editor->pid(), "Example Editor"));
    ASSERT_TRUE(listed(other->pid(), "Window Helper"));
    ASSERT_EQ(runX11Command("xdotool windowminimize --sync " + editorWindow), 0);
    ASSERT_EQ(runX11Command("xdotool windowactivate --sync " + otherWindow), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return frontmostProcess() == other->pid(); }));

    platform::workspace().openURL(*applicationOf(editor->pid())->bundleURL);
    EXPECT_TRUE(pumpEventsUntil([&] { return frontmostProcess() == editor->pid(); }));
}

// The process matches the entry but has only a window that skips the taskbar, so there is nothing
// to bring forward. Opening the entry must therefore run its program, unlike for an application
// with an ordinary window.
TEST_F(RunningApplicationsTest, AnInstanceWithOnlyAPanelIsStartedAgainToShowAWindow) {
    auto launched = root_.path() / "launched";
    auto tool = root_.write("bin/example-editor", "#!/bin/sh\ntouch '" + launched.string() + "'\n");
    chmod(tool.c_str(), 0755);
    auto panel = open({"Tray"}, "ExampleEditor", true);
    ASSERT_TRUE(listed(panel->pid(), "Example Editor"));
    ASSERT_EQ(applicationOf(panel->pid())->activationPolicy, ActivationPolicy::accessory);
    platform::workspace().openURL(*applicationOf(panel->pid())->bundleURL);
    EXPECT_TRUE(pumpEventsUntil([&] { return std::filesystem::exists(launched); }));
}

TEST_F(RunningApplicationsTest, OpeningTheEntryOfAnApplicationThatDoesNotRunLaunchesIt) {
    auto launched = root_.path() / "launched";
    auto tool = root_.write("bin/example-editor", "#!/bin/sh\ntouch '" + launched.string() + "'\n");
    chmod(tool.c_str(), 0755);
    // No process runs here to take a bundleURL from, so the URL is built from the entry's path.
    platform::workspace().openURL(platform::Url::fileURLWithPath(
        (root_.path() / "data/applications/example-editor.desktop").string()));
    EXPECT_TRUE(pumpEventsUntil([&] { return std::filesystem::exists(launched); }));
}

} // namespace
