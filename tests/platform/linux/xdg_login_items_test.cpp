/*
 * Checks that XdgLoginItems switches starting at login on and off through one autostart entry
 * file, and that its status is read back from that file's keys. The tests either let the object
 * write the file or put one there beforehand, then compare the status and the text on disk. The
 * quoting of the Exec value is checked by itself, and the last test compares the read-only answers
 * of MountTableVolumes with the kernel's own mount list.
 */
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/linux/mount_table_volumes.h"
#include "platform/linux/xdg_login_items.h"
#include "support/temp_dir.h"

using platform::LoginItems;
using platform::linux_desktop::desktopEntryExec;
using platform::linux_desktop::XdgLoginItems;

using namespace std::chrono_literals;

namespace {

// A file that cannot be opened gives an empty string, so a comparison fails instead of throwing.
std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Two layers of escaping apply in turn: first the quoting of the Exec argument, then that of a key
// file's string. A quote becomes \" and then \\", and one backslash becomes two and then four. A
// percent sign is doubled because it would otherwise start a field code.
TEST(XdgLoginItemsTest, ExecIsQuotedSoNoCharacterIsSyntax) {
    struct Case {
        std::string path, exec;
    };
    for (auto& c : std::vector<Case>{
             {"/usr/bin/revela", R"("/usr/bin/revela")"},
             {"/opt/My Apps/revela", R"("/opt/My Apps/revela")"},
             {"/opt/100%/revela", R"("/opt/100%%/revela")"},
             {"/opt/a\"b/$HOME`x`", R"("/opt/a\\"b/\\$HOME\\`x\\`")"},
             {"/opt/back\\slash", R"("/opt/back\\\\slash")"},
             {"/opt/new\nline", R"("/opt/new\nline")"},
         })
        EXPECT_EQ(desktopEntryExec(c.path), c.exec) << c.path;
}

TEST(XdgLoginItemsTest, RegistersAnEntryAndRemovesIt) {
    TempDir folder;
    // The autostart folder is not made here, so the first status is asked without one and
    // registering has to create it.
    XdgLoginItems items(folder.path() / "autostart", "/opt/My Apps/revela");
    EXPECT_EQ(items.status(), LoginItems::Status::notRegistered);
    ASSERT_TRUE(items.registerMainApplication());
    EXPECT_EQ(items.status(), LoginItems::Status::enabled);
    auto text = contents(items.entryPath());
    EXPECT_NE(text.find("[Desktop Entry]\n"), std::string::npos);
    // The newlines around the text pin a whole line, so a longer value would not pass.
    EXPECT_NE(text.find("\nExec=\"/opt/My Apps/revela\"\n"), std::string::npos);
    // On for every desktop: GNOME's key says so, and no Hidden switches it off elsewhere.
    EXPECT_NE(text.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos);
    EXPECT_EQ(text.find("Hidden"), std::string::npos);
    ASSERT_TRUE(items.unregisterMainApplication());
    EXPECT_EQ(items.status(), LoginItems::Status::notRegistered);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path() / "autostart")) << "no temporary left";
}

TEST(XdgLoginItemsTest, AnEntrySwitchedOffWaitsForApprovalAndIsLeftAlone) {
    struct Case {
        std::string keys;
        LoginItems::Status status;
    };
    for (auto& c : std::vector<Case>{
             {"Hidden = true\n", LoginItems::Status::requiresApproval},
             // GNOME's startup-applications tool switches an entry off with its own key.
             {"X-GNOME-Autostart-enabled=false\n", LoginItems::Status::requiresApproval},
             {"X-GNOME-Autostart-enabled = false\nHidden=false\n",
              LoginItems::Status::requiresApproval},
             {"X-GNOME-Autostart-enabled=true\nHidden=false\n", LoginItems::Status::enabled},
         }) {
        TempDir folder;
        // Exec differs from the program given to the object below, so any rewriting of the entry
        // would show in its text.
        std::string entry = "[Desktop Entry]\nType=Application\nExec=/old\n" + c.keys;
        folder.write("autostart/pomodeck-revela.desktop", entry);
        XdgLoginItems items(folder.path() / "autostart", "/usr/bin/revela");
        EXPECT_EQ(items.status(), c.status) << c.keys;
        if (c.status != LoginItems::Status::requiresApproval)
            continue;
        // Registering reports success yet leaves every byte as it was: the user's choice to switch
        // the entry off outlasts the call.
        ASSERT_TRUE(items.registerMainApplication());
        EXPECT_EQ(contents(items.entryPath()), entry);
    }
}

TEST(XdgLoginItemsTest, HiddenInAnotherGroupDoesNotCount) {
    TempDir folder;
    // Only keys of the [Desktop Entry] group count. A search for "Hidden=true" in the whole text
    // would get this wrong.
    folder.write("autostart/pomodeck-revela.desktop",
                 "[Desktop Entry]\nExec=/x\n[Desktop Action Off]\nHidden=true\n");
    EXPECT_EQ(XdgLoginItems(folder.path() / "autostart", "/x").status(),
              LoginItems::Status::enabled);
}

// What is at the entry's path but a file of its own is no entry, and reading it never waits.
TEST(XdgLoginItemsTest, SomethingOtherThanAFileAtTheEntryIsNoEntryAndIsNotWaitedOn) {
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a pipe" : "a folder");
        TempDir folder;
        XdgLoginItems items(folder.path(), "/usr/bin/revela");
        const auto entry = items.entryPath();
        ASSERT_EQ(fifo ? ::mkfifo(entry.c_str(), 0600) : ::mkdir(entry.c_str(), 0700), 0);
        // Runs on a second thread, so that a read stuck on the pipe shows as a timeout here
        // instead of hanging the whole test run.
        auto status = std::async(std::launch::async, [&] { return items.status(); });
        if (status.wait_for(10s) != std::future_status::ready) {
            // A failure that does not end the test, because the stuck read must still be released:
            // get(), and the destructor of a future from std::async, would otherwise wait for it
            // forever. O_NONBLOCK keeps this open from waiting in its turn when no reader is
            // there.
            ADD_FAILURE() << "the status waited on the pipe";
            // A writer that comes and goes ends the read.
            ::close(::open(entry.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_EQ(status.get(), LoginItems::Status::notRegistered);
    }
}

TEST(XdgLoginItemsTest, AFailedWriteIsReportedAndLeavesNothing) {
    // A folder that cannot exist, because a file stands where its parent should be: a write
    // that fails for every user, root included.
    TempDir folder;
    auto blocker = folder.write("config", "not a folder");
    auto autostart = blocker / "autostart";
    XdgLoginItems items(autostart, "/usr/bin/revela");
    auto result = items.registerMainApplication();
    EXPECT_FALSE(result);
    // Asking for the status below a path whose parent is a file must also give an answer, not an
    // exception.
    EXPECT_EQ(items.status(), LoginItems::Status::notRegistered);
}

TEST(StatvfsVolumesTest, TellsReadOnlyAndFailsForMissingPaths) {
    platform::linux_desktop::MountTableVolumes volumes;
    TempDir folder;
    // The answer has two layers: the outer one is empty on failure, the inner one when the state
    // is unknown. value_or folds both into an empty optional, which does not equal false, so
    // neither can pass as "writable".
    EXPECT_EQ(volumes.isReadOnly(folder.path().string()).value_or(std::nullopt), false);
    EXPECT_FALSE(volumes.isReadOnly((folder.path() / "missing").string()));
    std::ifstream mounts("/proc/self/mounts");
    std::string device, mountPoint, type, options;
    while (mounts >> device >> mountPoint >> type >> options) {
        // Drops the two remaining fields, so the next round starts at a new line.
        mounts.ignore(1 << 16, '\n');
        // The mount list writes spaces and some other characters as octal escapes such as \040.
        // Mount points with a backslash are passed over, since their text is not the real path.
        if (options.starts_with("ro,") && mountPoint.find('\\') == std::string::npos) {
            EXPECT_EQ(volumes.isReadOnly(mountPoint).value_or(std::nullopt), true) << mountPoint;
            break;
        }
    }
}

} // namespace
