/*
 * Writes real desktop entry files and small scripts into a temporary folder, points the XDG and
 * PATH variables at it, and compares what XdgDesktopEntries reports. A test sets up its files
 * through the fixture's helpers first and walks the folders afterwards, since a walk sees what is
 * on disk at that moment. Listings are checked by position, and the expected positions follow the
 * ids in ascending order, not the order of writing. The last test asks for the shown name of a
 * single file by its path instead, which needs no data folder.
 */
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/linux/gio/xdg_desktop_entries.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

using platform::DesktopEntry;
using platform::WindowClass;
using platform::linux_desktop::desktopEntryFiles;
using platform::linux_desktop::XdgDesktopEntries;

namespace {

// A user folder and two system folders of desktop entries, with fake programs on PATH.
class XdgDesktopEntriesTest : public ::testing::Test {
protected:
    // The relative element stands between the two system folders, so both neighbours must still be
    // read when it is there. PATH holds nothing but the test's own bin folder, so a program of the
    // host cannot make an entry usable.
    XdgDesktopEntriesTest()
        : dataHome_("XDG_DATA_HOME", (root_.path() / "home").string()),
          dataDirs_("XDG_DATA_DIRS", (root_.path() / "local").string() +
                                         ":relative:" + (root_.path() / "system").string()),
          path_("PATH", (root_.path() / "bin").string()), language_("LANGUAGE", "de") {
        program("editor");
        program("viewer");
    }

    // The execute bits matter: a lookup on PATH takes a file for a program only when it may be
    // run.
    std::filesystem::path program(const std::string& name) {
        auto path = root_.write("bin/" + name, "#!/bin/sh\n");
        chmod(path.c_str(), 0755);
        return path;
    }
    // The id may hold a subfolder, as in "kde/editor.desktop". The returned path is what a listed
    // entry's file is compared with.
    std::filesystem::path entry(const std::string& folder, const std::string& id,
                                const std::string& body) {
        return root_.write(folder + "/applications/" + id, body);
    }
    // The extra text lands in the same group right after Exec, so it has to be whole lines that
    // each end in a newline.
    static std::string application(const std::string& name, const std::string& exec,
                                   const std::string& more = "") {
        return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + more;
    }
    // Resolving links keeps the comparison true when the temporary folder is itself reached
    // through one. The program must exist already, because canonical() throws for a missing path.
    std::string bin(const std::string& name) const {
        return std::filesystem::canonical(root_.path() / "bin" / name).string();
    }
    // A new object for each call, so nothing remembered from an earlier walk can reach the result.
    std::vector<std::string> ids() {
        std::vector<std::string> result;
        for (auto& e : XdgDesktopEntries().entries())
            result.push_back(e.id);
        return result;
    }

    // Must stay the first member: the variables below are initialised from its path, and members
    // are destroyed in reverse, so the folder outlives them.
    TempDir root_;
    ScopedEnv dataHome_, dataDirs_, path_, language_;
};

TEST_F(XdgDesktopEntriesTest, ReadsTheFieldsThatMatchingNeeds) {
    auto file = entry("system", "org.example.Editor.desktop",
                      application("Editor", "editor --new-window %U",
                                  "Name[de]=Bearbeiter\nStartupWMClass=ExampleEditor\n"));
    auto entries = XdgDesktopEntries().entries();
    ASSERT_EQ(entries.size(), 1u);
    // LANGUAGE is "de", so Name[de] wins over the plain Name. Of "editor --new-window %U" just the
    // program is kept, as a full path.
    EXPECT_EQ(entries[0], (DesktopEntry{"org.example.Editor.desktop", "Bearbeiter", file.string(),
                                        "ExampleEditor", bin("editor")}));
    EXPECT_EQ(entries[0].identifier(), "org.example.Editor");
}

TEST_F(XdgDesktopEntriesTest, TheFirstFolderHoldingAnIdWins) {
    // Written from the lowest rank to the highest, so the winner cannot come from the order of
    // writing reversed or not: the user folder beats "local", which stands before "system" in
    // XDG_DATA_DIRS.
    entry("system", "editor.desktop", application("System Editor", "editor"));
    entry("local", "editor.desktop", application("Local Editor", "editor"));
    entry("home", "editor.desktop", application("My Editor", "editor"));
    entry("system", "viewer.desktop", application("Viewer", "viewer"));
    auto entries = XdgDesktopEntries().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "My Editor");
    EXPECT_EQ(entries[1].name, "Viewer");
}

TEST_F(XdgDesktopEntriesTest, ADeletedEntryMasksLaterCopiesAndIsNotListed) {
    entry("system", "editor.desktop", application("Editor", "editor"));
    // Hidden=true still claims the id for the user folder. Dropping the entry before its id is
    // noted would bring the system copy back.
    entry("home", "editor.desktop", application("Editor", "editor", "Hidden=true\n"));
    EXPECT_TRUE(ids().empty());
}

TEST_F(XdgDesktopEntriesTest, SubfoldersGiveTheirNamesToTheIdAndLinkLoopsEnd) {
    entry("system", "kde/editor.desktop", application("Editor", "editor"));
    // The link leads from kde/loop back to the applications folder, so a walk that followed it
    // blindly would meet the same file again as kde/loop/kde/editor.desktop, and so on without
    // end.
    std::filesystem::create_directory_symlink(root_.path() / "system/applications",
                                              root_.path() / "system/applications/kde/loop");
    EXPECT_EQ(ids(), std::vector<std::string>{"kde-editor.desktop"});
}

TEST_F(XdgDesktopEntriesTest, SkipsWhatIsNoInstalledApplication) {
    entry("system", "link.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=https://a.b/\n");
    entry("system", "garbage.desktop", "\x01\x02 not a key file [[[\n");
    // The byte E9 is not valid UTF-8 by itself, so this name cannot be shown as text.
    entry("system", "latin1.desktop", application("Caf\xe9", "editor"));
    entry("system", "missing.desktop", application("Missing", "not-installed"));
    entry("system", "tryexec.desktop", application("Try", "editor", "TryExec=not-installed\n"));
    entry("system", "unparsable.desktop", application("Bad", "editor 'unclosed"));
    entry("system", "viewer.desktop", application("Viewer", "viewer"));
    // Opening a pipe for reading normally waits for a writer. The name ends in .desktop, so the
    // file type has to be what rules it out, or the walk would hang.
    mkfifo((root_.path() / "system/applications/fifo.desktop").c_str(), 0644);
    EXPECT_EQ(ids(), std::vector<std::string>{"viewer.desktop"});
}

TEST_F(XdgDesktopEntriesTest, FollowsChangesBetweenWalks) {
    // One object serves all three walks, unlike in the other tests, so whatever it keeps between
    // them is put to the test.
    XdgDesktopEntries entries;
    auto file = entry("system", "editor.desktop", application("Editor", "editor"));
    ASSERT_EQ(entries.entries().size(), 1u);
    // A new program makes an entry that was refused usable; a changed file is read again.
    entry("system", "later.desktop", application("Later", "later"));
    EXPECT_EQ(entries.entries().size(), 1u);
    program("later");
    // The same path and id come back with other content; an answer remembered by path alone would
    // still say "Editor".
    std::filesystem::remove(file);
    entry("system", "editor.desktop", application("Renamed", "editor"));
    auto listed = entries.entries();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "Renamed");
    EXPECT_EQ(listed[1].id, "later.desktop");
}

TEST_F(XdgDesktopEntriesTest, ResolvesProgramsThroughLinks) {
    // "ed" is a link to "editor", so its entry must report the target. The other entry names its
    // program by full path and needs no PATH lookup. "absolute.desktop" sorts before "ed.desktop",
    // hence the positions below.
    std::filesystem::create_symlink(root_.path() / "bin/editor", root_.path() / "bin/ed");
    entry("system", "ed.desktop", application("Ed", "ed"));
    entry("system", "absolute.desktop",
          application("Absolute", (root_.path() / "bin/viewer").string()));
    auto entries = XdgDesktopEntries().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].executable, bin("viewer"));
    EXPECT_EQ(entries[1].executable, bin("editor"));
}

TEST_F(XdgDesktopEntriesTest, AHiddenEntryOrASettingsDialogIsNotTheApplication) {
    entry("system", "helper.desktop", application("Helper", "editor", "NoDisplay=true\n"));
    entry("system", "prefs.desktop",
          application("Preferences", "editor", "Categories=GTK;Settings;DesktopSettings;\n"));
    entry("system", "settings-app.desktop",
          application("Settings Finder", "editor", "Categories=Utility;SettingsFinder;\n"));
    auto entries = XdgDesktopEntries().entries();
    // All three stay in the list and differ in their flags alone. Categories are compared as whole
    // items: "SettingsFinder" contains "Settings" but does not make a settings dialog.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_FALSE(entries[0].shown);
    EXPECT_FALSE(entries[0].isSettings);
    EXPECT_TRUE(entries[1].shown);
    EXPECT_TRUE(entries[1].isSettings);
    EXPECT_TRUE(entries[2].shown);
    EXPECT_FALSE(entries[2].isSettings);
}

// The text editor's two entries as a distribution installs them: both run the same program, and
// the settings dialog's ID sorts first.
TEST_F(XdgDesktopEntriesTest, TheTextEditorsWindowAndRecordsMatchItsOwnEntry) {
    program("mousepad");
    // entry() with an empty body creates the folder and yields the target path, so the copy finds
    // a file there already and needs overwrite_existing.
    for (auto name : {"org.xfce.mousepad-settings.desktop", "org.xfce.mousepad.desktop"})
        std::filesystem::copy_file(
            testDataPath(std::string("platform/linux/data/mousepad/") + name),
            entry("system", name, "").string(), std::filesystem::copy_options::overwrite_existing);
    auto entries = XdgDesktopEntries().entries();
    ASSERT_EQ(entries.size(), 2u);
    // '-' (0x2D) comes before '.' (0x2E), which puts the dialog first. With equal programs, taking
    // the first hit would choose the wrong entry.
    ASSERT_EQ(entries[0].id, "org.xfce.mousepad-settings.desktop");
    EXPECT_EQ(entries[0].name, "Text Editor Settings");
    EXPECT_TRUE(entries[0].isSettings);
    EXPECT_EQ(entries[1].name, "Mousepad");
    EXPECT_EQ(entries[0].executable, entries[1].executable);

    auto program = std::optional(bin("mousepad"));
    auto matched = [&](std::vector<WindowClass> windows) {
        // The result is a pointer that is null when nothing matches; "none" makes such a failure
        // readable.
        auto* found = platform::matchDesktopEntry(entries, windows, program);
        return found ? found->name : "none";
    };
    EXPECT_EQ(matched({{"mousepad", "Mousepad", "org.xfce.mousepad"}}), "Mousepad");
    // A build that names no application ID is still matched by its program.
    EXPECT_EQ(matched({{"mousepad", "Mousepad"}}), "Mousepad");
    // The recently-used list records the program's name and its command line.
    auto* recorded = platform::matchRecordedApplication(entries, "Mousepad", program);
    EXPECT_EQ(recorded ? recorded->name : "none", "Mousepad");
}

} // namespace

TEST_F(XdgDesktopEntriesTest, AnEntryFileAnywhereIsShownByItsNameInTheUsersLanguage) {
    struct Case {
        std::string body;
        std::optional<std::string> name;
    };
    // Unlike in the listing, a missing program or Type=Link does no harm here. A missing or empty
    // Name, a body that is no key file and a name with invalid UTF-8 give no name.
    for (const auto& c : std::vector<Case>{
             {application("Text Editor", "editor", "Name[de]=Texteditor\n"), "Texteditor"},
             {application("Viewer", "not-installed"), "Viewer"},
             {"[Desktop Entry]\nType=Link\nName=Project Site\nURL=https://example.com\n",
              "Project Site"},
             {"[Desktop Entry]\nType=Application\nExec=editor\n", std::nullopt},
             {"[Desktop Entry]\nName=\n", std::nullopt},
             {"not a key file", std::nullopt},
             {"[Desktop Entry]\nName=Bad \xff byte\n", std::nullopt},
         }) {
        TempDir folder;
        auto file = folder.write("Items/org.example.Thing.desktop", c.body);
        EXPECT_EQ(XdgDesktopEntries().shownName(file.string()), c.name) << c.body;
        // The link's own file name differs from the target's, and the answer must still be the
        // same.
        std::filesystem::create_symlink(file, folder.path() / "Link.desktop");
        EXPECT_EQ(XdgDesktopEntries().shownName((folder.path() / "Link.desktop").string()), c.name)
            << c.body;
    }
    EXPECT_EQ(XdgDesktopEntries().shownName((root_.path() / "missing.desktop").string()),
              std::nullopt);
}
