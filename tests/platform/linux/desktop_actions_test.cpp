/*
 * Installs the program's file-manager actions into a temporary desktop, with a recorder script in
 * place of the program, and checks their text and what "gio open" does with them around. The
 * recorder appends its arguments to the file "ran", so that file's existence shows that it was
 * started. One test adds an entry that claims folders and expects it to run, which gives meaning
 * to the other test, where nothing may run.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "platform/session/process.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A file that can't be opened reads as an empty string.
std::string read(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether the recorder ran within the time (a launched program may outlive gio).
bool ranWithin(const fs::path& file, std::chrono::milliseconds time) {
    auto end = std::chrono::steady_clock::now() + time;
    while (!fs::exists(file) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Looks once more after the loop, so a file that appears during the last sleep still counts.
    return fs::exists(file);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a replacement that contains `from` is not
    // replaced again and the loop ends.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The program's file-manager actions installed in a desktop of the test's own: its own data,
// configuration and home folders, the system's MIME database and nothing else of the system.
class DesktopActions : public ::testing::Test {
protected:
    DesktopActions() {
        // Each run adds one line with its arguments joined by spaces, so a second run would show
        // up as a second line.
        auto recorder = dir.write("bin/recorder", "#!/bin/sh\necho \"$@\" >> \"" +
                                                      (dir.path() / "ran").string() + "\"\n");
        fs::permissions(recorder, fs::perms(0755));
        fs::create_directories(dir.path() / "system");
        // gio needs the shared MIME database to find a file's type. Linking just that folder keeps
        // the system's own applications out of sight.
        fs::create_symlink("/usr/share/mime", dir.path() / "system/mime");
        // The environment must set REVELA_RESOURCES to the folder that holds desktop-actions.
        auto resources = fs::path(std::getenv("REVELA_RESOURCES")) / "desktop-actions";
        auto exec = "\"" + recorder.string() + "\"";
        const std::vector<std::pair<std::string, fs::path>> installs{
            {"file-manager-action.desktop",
             "data/file-manager/actions/pomodeck-revela-add-to-items.desktop"},
            {"kde-service-menu.desktop",
             "data/kio/servicemenus/pomodeck-revela-add-to-items.desktop"},
            {"nemo-action.nemo_action",
             "data/nemo/actions/pomodeck-revela-add-to-items.nemo_action"},
        };
        for (const auto& [name, target] : installs) {
            auto text = replaced(read(resources / (name + ".in")), "@REVELA_EXEC@", exec);
            dir.write(target, text);
            // Even read as application entries, they must claim no type.
            dir.write("data/applications" / target.filename(), text);
        }
    }

    // "gio open" of the path in that desktop, its applications' MIME cache made as a package
    // install makes it.
    void gioOpen(const fs::path& path) {
        auto home = dir.path().string();
        // Rebuilt on each call, because a test may have added an entry since the fixture was made,
        // and the cache is what maps types to entries.
        auto cache = platform::runProcess(
            {"/usr/bin/update-desktop-database", {home + "/data/applications"}});
        if (!cache || cache->exitStatus != 0)
            throw std::runtime_error("install update-desktop-database (desktop-file-utils)");
        // With -i, gio sees just the variables listed here and none of the real user's folders.
        // The bus address leads nowhere, so the launch can't be passed to a service of the running
        // session.
        platform::ProcessRequest request{
            "/usr/bin/env",
            {"-i", "PATH=/usr/bin:/bin", "HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
             "XDG_DATA_DIRS=" + home + "/system", "XDG_CONFIG_HOME=" + home + "/config",
             "XDG_CONFIG_DIRS=" + home + "/config",
             "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent", "gio", "open", path.string()},
            platform::ProcessOutput::combined,
            platform::ProcessWatchdog{std::chrono::seconds(20)}};
        // Throws when gio can't be run, but doesn't look at its exit status: failing for lack of a
        // handler is a fine outcome for a folder here.
        if (!platform::runProcess(request))
            throw std::runtime_error("install gio (libglib2.0-bin)");
    }

    TempDir dir;
};

TEST_F(DesktopActions, EachRunsTheProgramWithAddToItemsAndTheSelectedFiles) {
    for (const auto& file : {"data/file-manager/actions/pomodeck-revela-add-to-items.desktop",
                             "data/kio/servicemenus/pomodeck-revela-add-to-items.desktop",
                             "data/nemo/actions/pomodeck-revela-add-to-items.nemo_action"}) {
        auto text = read(dir.path() / file);
        EXPECT_NE(text.find("Name=Add to Pomodeck Revela Items\n"), std::string::npos) << file;
        // The match runs to the line's end, so nothing may follow %F, which stands for the list of
        // selected files.
        EXPECT_NE(text.find("Exec=\"" + (dir.path() / "bin/recorder").string() +
                            "\" --add-to-items %F\n"),
                  std::string::npos)
            << file;
    }
}

TEST_F(DesktopActions, AnEntryThatClaimedFoldersWouldBeRun) {
    // The check below could catch the fault: this desktop does run an entry that claims them.
    dir.write("data/applications/claims-folders.desktop",
              "[Desktop Entry]\nType=Application\nName=Claims\nExec=\"" +
                  (dir.path() / "bin/recorder").string() +
                  "\" --add-to-items %F\nMimeType=application/octet-stream;inode/directory;\n");
    gioOpen(dir.mkdir("Projects"));
    ASSERT_TRUE(ranWithin(dir.path() / "ran", std::chrono::seconds(10)));
    // The whole file is compared, which proves a single run with the folder as its one path.
    EXPECT_EQ(read(dir.path() / "ran"),
              "--add-to-items " + (dir.path() / "Projects").string() + "\n");
}

TEST_F(DesktopActions, OpeningAFolderOrAnUnknownFileNeverReachesTheProgram) {
    auto folder = dir.mkdir("Projects");
    // Neither the extension nor the bytes point to a specific type, so this covers the generic
    // kind of file that the claiming entry above lists beside folders.
    auto unknown = dir.write("data.unknown-extension-xyz", std::string("\x01\x02\x03\xff", 4));
    gioOpen(folder);
    gioOpen(unknown);
    // That nothing started can only be shown by waiting a while. If something did, the message
    // prints the arguments it got.
    EXPECT_FALSE(ranWithin(dir.path() / "ran", std::chrono::milliseconds(500)))
        << read(dir.path() / "ran");
}

} // namespace
