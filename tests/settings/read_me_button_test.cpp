/*
 * Tests which URL a click on the read-me button opens, how the read-only copy behind it is made,
 * and when the bug report button shows. The fixture points the simulated home at a temporary
 * folder, and a test that needs a read-me writes one into the folder of the info keys. A read-me
 * the user could change is opened as a copy under the home's cache folder, which later clicks
 * reuse while it exists; one that is already read-only, or cannot be copied, opens itself. Files
 * and permission bits are real, while opened URLs are only recorded by the simulated workspace.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/files/file_system_path.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_home_directory.h"
#include "platform/sim/sim_workspace.h"
#include "settings/bug_report_button.h"
#include "settings/read_me_button.h"
#include "support/info_keys.h"
#include "support/scoped_env.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using platform::PlistValue;
using platform::Url;
namespace fs = std::filesystem;

namespace {

// Uses lstat, so a symbolic link reports its own mode and not that of its target. The mask removes
// the file type and keeps the permission bits.
mode_t modeOf(const fs::path& path) {
    struct stat status {};
    lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

class ReadMeButtonTest : public SimTest {
protected:
    // The members are built before this body runs, so the home folder already exists when its path
    // is handed over.
    ReadMeButtonTest() : info({}) {
        sim().get<platform::sim::SimHomeDirectory>().setPath(home.path().string());
    }
    fs::path copies() const { return home.path() / ".cache/pomodeck-revela"; }
    // The mode is set explicitly because the one a new file gets depends on the umask. With 0664
    // the owner may write, which is what makes a copy necessary. The stream is a temporary and
    // closes at the end of its statement, before chmod.
    fs::path writeReadMe() {
        auto path = info.folder() / "Pomodeck Revela Read Me.html";
        std::ofstream(path) << "<html><body>Read me</body></html>";
        chmod(path.c_str(), 0664);
        return path;
    }
    static fs::path pathOf(const Url& url) { return platform::fileSystemPath(url); }

    InfoKeys info;
    TempDir home;
    // The system's temporary folder is not where copies go.
    TempDir temporary;
    // Declared after the folder whose path it reads, and so undone before that folder goes. The
    // home folder is also made before TMPDIR changes, so it does not land in the folder that must
    // stay empty.
    ScopedEnv temporaryFolder{"TMPDIR", temporary.path().string()};
};

TEST_F(ReadMeButtonTest, WithoutTheResourceThereIsNoButton) {
    EXPECT_FALSE(settings::ReadMeButton::isShown());
    EXPECT_FALSE(settings::readMeURLToOpen());
    // With no resource, opening is a quiet no-op and not an error.
    settings::openReadMe();
    EXPECT_TRUE(sim().get<platform::sim::SimWorkspace>().opened.empty());
}

TEST_F(ReadMeButtonTest, OneReadOnlyCopyServesEveryClickWhileItExists) {
    auto resource = writeReadMe();
    ASSERT_TRUE(settings::ReadMeButton::isShown());
    settings::ReadMeButton::press();
    // Held by reference, so the same name shows the entries added by later clicks.
    auto& opened = sim().get<platform::sim::SimWorkspace>().opened;
    ASSERT_EQ(opened.size(), 1u);
    auto copy = pathOf(opened[0]);
    EXPECT_NE(copy, resource);
    EXPECT_EQ(copy.filename(), resource.filename());
    // Each copy sits in a folder of its own below the cache folder, which lets it keep the
    // resource's file name.
    EXPECT_EQ(copy.parent_path().parent_path(), copies());
    EXPECT_TRUE(fs::is_empty(temporary.path()));
    // 0664 without its write bits is 0444. The resource itself must keep 0664.
    EXPECT_EQ(modeOf(copy), 0444u);
    EXPECT_EQ(modeOf(resource), 0664u);

    // The second click opens the same URL again, so the first copy was reused.
    settings::ReadMeButton::press();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], opened[0]);

    // The copy went: the next click makes another in a new folder.
    fs::remove(copy);
    settings::ReadMeButton::press();
    ASSERT_EQ(opened.size(), 3u);
    auto second = pathOf(opened[2]);
    EXPECT_TRUE(fs::exists(second));
    EXPECT_NE(second.parent_path(), copy.parent_path());
}

TEST_F(ReadMeButtonTest, OnAReadOnlyVolumeTheResourceItselfOpens) {
    auto resource = writeReadMe();
    // Marks the volume of the read-me's folder as read-only. The file's own mode is still 0664, so
    // the volume alone decides here.
    sim().get<platform::sim::SimVolumes>().volumes[info.folder().string()] = std::optional(true);
    EXPECT_EQ(settings::readMeURLToOpen(), settings::readMeResourceURL());
    EXPECT_EQ(pathOf(*settings::readMeURLToOpen()), resource);
    EXPECT_FALSE(settings::readMeCopyURL());
    // Opening the resource directly must not even create the cache folder.
    EXPECT_FALSE(fs::exists(copies()));
}

TEST_F(ReadMeButtonTest, AnInstalledReadMeTheUserCannotChangeOpensItself) {
    auto resource = writeReadMe();
    // Without write bits the user cannot alter the file by accident, so there is nothing for a
    // copy to protect.
    chmod(resource.c_str(), 0444);
    EXPECT_EQ(settings::readMeURLToOpen(), settings::readMeResourceURL());
    EXPECT_FALSE(settings::readMeCopyURL());
    EXPECT_FALSE(fs::exists(copies()));
}

TEST_F(ReadMeButtonTest, ATreeIsReadOnlyOnlyWhenNoItemMayBeChanged) {
    TempDir source;
    // Here the read-me is a folder with a page inside, so both the folder and its content have to
    // be checked.
    auto root = source.mkdir("Read Me.html");
    auto page = source.write("Read Me.html/index.html", "x");
    auto url = Url::fileURLWithPath(root.string() + "/");
    struct Case {
        mode_t root, page;
        bool readOnly;
    };
    // Tested as the owner of the files: the owner's bit is the one that counts.
    for (auto& c : std::vector<Case>{
             {0555, 0444, true},
             {0755, 0444, false},
             {0555, 0644, false},
             {0575, 0464, true},
         }) {
        // One writable item is enough to fail: 0755 on the folder or 0644 on the page gives false.
        // In the last case, 0575 and 0464 grant writing to the group but not to the owner, so the
        // tree counts as read-only.
        chmod(page.c_str(), c.page);
        chmod(root.c_str(), c.root);
        EXPECT_EQ(settings::isReadOnlyForUser(url), c.readOnly)
            << std::oct << c.root << " " << c.page;
    }
    // The last case left the folder at 0575; this gives the owner the write bit back. A path that
    // does not exist is not reported as read-only.
    chmod(root.c_str(), 0755);
    EXPECT_FALSE(settings::isReadOnlyForUser(Url::fileURLWithPath(root.string() + "/gone")));
}

TEST_F(ReadMeButtonTest, WhenNoCopyCanBeMadeTheResourceOpensAndTheNextClickTriesAgain) {
    writeReadMe();
    // A file where the cache folder should be.
    auto blocked = home.write(".cache", "x");
    // The cache path cannot be created below a plain file, so the copy fails and the click falls
    // back to the resource. No copy is remembered, which leaves the next click free to try again.
    EXPECT_EQ(settings::readMeURLToOpen(), settings::readMeResourceURL());
    EXPECT_FALSE(settings::readMeCopyURL());
    fs::remove(blocked);
    auto copy = settings::readMeURLToOpen();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, settings::readMeResourceURL());
    // The successful copy is now the remembered one.
    EXPECT_EQ(settings::readMeCopyURL(), copy);
}

TEST_F(ReadMeButtonTest, ACopiedTreeLosesItsWriteBitsAndALinkOutOfItChangesNothingOutside) {
    TempDir source;
    auto root = source.mkdir("Read Me.html");
    source.write("Read Me.html/index.html", "x");
    source.write("Read Me.html/images/logo.png", "x");
    auto outside = source.write("outside.txt", "x");
    // Open to everyone, so that any write bit removed through the link would show.
    chmod(outside.c_str(), 0666);
    chmod((root / "index.html").c_str(), 0775);
    fs::create_symlink(outside, root / "outside-link");

    // The trailing slash makes this a directory URL, and the copy's URL must be one as well.
    auto copy = settings::makeReadOnlyReadMeCopy(Url::fileURLWithPath(root.string() + "/"));
    ASSERT_TRUE(copy);
    auto copied = pathOf(*copy);
    EXPECT_TRUE(copy->hasDirectoryPath());
    // Only the write bits go: 0775 becomes 0555 and stays executable.
    EXPECT_EQ(modeOf(copied / "index.html"), 0555u);
    EXPECT_EQ(modeOf(copied / "images") & 0222u, 0u);
    // Compared with the source and not with a fixed number, since the mode of a newly made folder
    // depends on the umask.
    EXPECT_EQ(modeOf(copied / "images") & 0555u, modeOf(root / "images") & 0555u);
    EXPECT_EQ(modeOf(copied / "images/logo.png") & 0222u, 0u);
    EXPECT_EQ(modeOf(copied) & 0222u, 0u);
    // The link is copied as a link and what it points at keeps its bits.
    EXPECT_TRUE(fs::is_symlink(copied / "outside-link"));
    EXPECT_EQ(fs::read_symlink(copied / "outside-link"), outside);
    EXPECT_EQ(modeOf(outside), 0666u);
    // The source keeps its own.
    EXPECT_EQ(modeOf(root / "index.html"), 0775u);

    // Directly on a tree: a link inside is skipped, not followed.
    auto tree = source.mkdir("tree");
    // Calls the removal without a copy step before it, so the outside file is protected by the
    // removal itself and not by how links are copied.
    fs::create_symlink(outside, tree / "link");
    settings::removeWritePermissions(Url::fileURLWithPath(tree.string() + "/"));
    EXPECT_EQ(modeOf(outside), 0666u);
    EXPECT_EQ(modeOf(tree) & 0222u, 0u);
}

TEST_F(ReadMeButtonTest, TheBugReportButtonShowsInPreReleaseBuildsWithAnAddressOnly) {
    struct Case {
        bool prerelease;
        std::string_view address;
        bool shown;
    };
    // Both conditions must hold: a pre-release build and an address that forms a URL. Plain words
    // such as "issues of the project" do not count as an address.
    for (auto& c : std::vector<Case>{
             {true, "https://example.org/issues", true},
             {false, "https://example.org/issues", false},
             {true, "", false},
             {true, "issues of the project", false},
         })
        EXPECT_EQ(settings::showsBugReportButton(c.prerelease, c.address), c.shown)
            << c.prerelease << " " << c.address;
    // This build sets no address, so even its betas show no button that does nothing.
    ASSERT_EQ(settings::bugTrackerAddress(), "");
    // Tries a beta version and then a release version, so both kinds of build are covered.
    info.set({{"CFBundleShortVersionString", PlistValue::string("0.2b1")}});
    EXPECT_FALSE(settings::BugReportButton::isShown());
    info.set({{"CFBundleShortVersionString", PlistValue::string("0.2")}});
    EXPECT_FALSE(settings::BugReportButton::isShown());
    EXPECT_EQ(settings::BugReportButton::symbolName, "ladybug");
    EXPECT_EQ(settings::BugReportButton::tooltip().text, "Report a bug in Pomodeck Revela.");
}

TEST_F(ReadMeButtonTest, TheTrackerOpensOnlyWhenItsAddressFormsAURL) {
    EXPECT_FALSE(settings::bugTrackerURL(""));
    EXPECT_FALSE(settings::bugTrackerURL("issues of the project"));
    // The address must come through parsing unchanged.
    EXPECT_EQ(settings::bugTrackerURL("https://example.org/issues")->string(),
              "https://example.org/issues");
    // This build sets no address: nothing opens.
    EXPECT_EQ(settings::bugTrackerAddress(), "");
    settings::BugReportButton::press();
    EXPECT_TRUE(sim().get<platform::sim::SimWorkspace>().opened.empty());
}

} // namespace
