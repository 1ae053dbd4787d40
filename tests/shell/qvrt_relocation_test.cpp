/*
 * Tests the offer to copy the program out of a disk image or a translocated folder into an
 * applications folder and to relaunch it from there. The flow decides whether the bundle is
 * misplaced, finds a folder it can use and a name in it, asks the user, copies by way of a staging
 * folder and starts the copy. The running process ends only when that launch has completed.
 * Volumes, alerts, launches and the home directory are simulated, while the copying works on real
 * files in a temporary tree. Much of the code guards one rule: only an earlier copy of the same
 * program may be replaced.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "platform/sim/sim_alert_presenter.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_application_launcher.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_home_directory.h"
#include "platform/sim/sim_system_paths.h"
#include "shell/qvrt_relocation.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"

using platform::Url;
using shell::RelocationKind;
namespace fs = std::filesystem;

namespace {

// Marks the URL as a folder, to match the folder URLs that the shell functions return and take.
Url folder(const fs::path& path) {
    return Url::fileURLWithPath(path.string(), true);
}

// Holds the identifier and nothing else, since that is the key by which the tests tell an earlier
// copy from another program.
std::string informationKeys(const std::string& identifier) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>" +
           identifier + "</string></dict></plist>\n";
}

// An install tree of the program at the path, with the identifier in its information keys.
void writeInstallTree(TempDir& dir, const fs::path& tree,
                      const std::string& identifier = "com.quellwright.PomodeckRevela") {
    dir.write(tree / "bin/pomodeck-revela", "#!/bin/sh\n");
    dir.write(tree / "share/pomodeck-revela/Info.plist", informationKeys(identifier));
}

// Lays out a temporary tree with "root" for the system, "home" for the user and "image" for a
// mounted disk image that holds Tool.app. Unless a test changes this, the bundle is misplaced and
// root/opt is the folder the copy goes to.
class RelocationTest : public SimTest {
protected:
    RelocationTest() {
        // System paths are looked up below this root, so /opt means root/opt in the temporary tree
        // and the machine's own folder is not touched.
        sim().get<platform::sim::SimSystemPaths>().root = (dir.path() / "root").string();
        sim().get<platform::sim::SimHomeDirectory>().setPath((dir.path() / "home").string());
        dir.mkdir("root/opt");
        dir.mkdir("home");
        writeInstallTree(dir, "image/Tool.app");
        sim().get<platform::sim::SimVolumes>().diskImages.insert((dir.path() / "image").string());
    }
    platform::sim::SimAlertPresenter& alerts() {
        return sim().get<platform::sim::SimAlertPresenter>();
    }
    platform::sim::SimApplicationLauncher& launcher() {
        return sim().get<platform::sim::SimApplicationLauncher>();
    }
    platform::sim::SimApplication& application() {
        return sim().get<platform::sim::SimApplication>();
    }
    Url bundle() const { return folder(dir.path() / "image/Tool.app"); }
    fs::path opt() const { return dir.path() / "root/opt"; }
    // Lists staging folders directly inside the given folder. It should be empty after success,
    // when the staged tree has taken its final name, and after failure, when it has been removed.
    std::vector<std::string> stagingLeftIn(const fs::path& path) const {
        std::vector<std::string> left;
        for (auto& entry : fs::directory_iterator(path))
            if (entry.path().filename().string().starts_with(".pomodeck-revela-staging"))
                left.push_back(entry.path().filename());
        return left;
    }

    TempDir dir;
};

TEST(Relocation, TestEnvironments) {
    // The presence of a key is enough, as the empty values show. Similar names such as "XCTEST" do
    // not count.
    for (auto key : {"XCTestBundlePath", "XCTestSessionIdentifier", "XCTestConfigurationFilePath"})
        EXPECT_TRUE(shell::isTestEnvironment({{key, ""}})) << key;
    EXPECT_FALSE(shell::isTestEnvironment({{"HOME", "/home/u"}, {"XCTEST", "1"}}));
}

// Only a final ".app" in lower case is dropped, and only once: "Tool.tar.app" gives "Tool.tar",
// while "Tool.App" and "pomodeck-revela-0.2" stay whole.
TEST(Relocation, NamesAndFolderTexts) {
    const std::vector<std::pair<std::string, std::string>> names{
        {"/Volumes/Tool/Tool.app/", "Tool"},
        {"/media/u/disk/pomodeck-revela-0.2/", "pomodeck-revela-0.2"},
        {"/media/u/disk/Tool.App/", "Tool.App"},
        {"/media/u/disk/Tool.tar.app/", "Tool.tar"},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ(shell::applicationName(Url::fileURLWithPath(path, true)), name) << path;
    // The closing slash is dropped for display, except for the root folder, where nothing would be
    // left.
    EXPECT_EQ(shell::folderPathText(Url::fileURLWithPath("/Applications/", true)), "/Applications");
    EXPECT_EQ(shell::folderPathText(Url::fileURLWithPath("/", true)), "/");
    // The text is a plain path, so the space is not percent-encoded as it would be in a URL.
    EXPECT_EQ(shell::folderPathText(Url::fileURLWithPath("/home/u/My Apps", true)),
              "/home/u/My Apps");
}

TEST_F(RelocationTest, Kinds) {
    auto& volumes = sim().get<platform::sim::SimVolumes>();
    // Registers the translocation folder as a disk image too, so a path inside it fits both kinds
    // and the order of the checks decides.
    volumes.diskImages.insert("/private/var/folders/x/AppTranslocation");
    EXPECT_EQ(shell::relocationKind(bundle()), RelocationKind::diskImage);
    EXPECT_EQ(shell::relocationKind(folder("/private/var/folders/x/AppTranslocation/1/d/Tool.app")),
              RelocationKind::translocated)
        << "translocation comes first";
    EXPECT_EQ(shell::relocationKind(folder(dir.path() / "home/Tool.app")), std::nullopt);
}

TEST_F(RelocationTest, TheOfferForADiskImage) {
    auto alert = shell::relocationAlert("Tool", RelocationKind::diskImage, folder("/Applications"),
                                        {"/Applications/Tool.app"});
    EXPECT_EQ(alert.messageText, "Copy Tool to /Applications?");
    EXPECT_EQ(alert.informativeText,
              "Tool is running from a disk image. It quits as soon as the image is ejected.\n\n"
              "Copying it to /Applications and relaunching from there fixes that. The copy you "
              "opened is left where it is.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Copy to Applications Folder", "Not Now"}));
    // "\x1b" is the Escape character, so the Escape key chooses "Not Now".
    EXPECT_EQ(alert.keyEquivalents, (std::vector<std::string>{"", "\x1b"}));
    EXPECT_EQ(alert.style, platform::AlertStyle::informational);
    EXPECT_EQ(shell::relocationReason("Tool", RelocationKind::translocated),
              "Tool is running from the read-only copy macOS makes when an app is opened from the "
              "folder it was downloaded to. The copy is thrown away when it quits.");
}

TEST_F(RelocationTest, TheOfferSaysWhatIsReplacedAndWhichNameTheCopyTakes) {
    const std::string fixed = "The copy you opened is left where it is.";
    // A place holds the target path, whether an earlier copy there is replaced, and whether the
    // copy has to take another name. When both flags are set, only the replacement is mentioned,
    // as the third case shows.
    const std::vector<std::pair<shell::CopyPlace, std::string>> cases{
        {{"/opt/Tool.app", true, false},
         fixed + " The earlier copy \u201CTool.app\u201D in /opt is replaced."},
        {{"/opt/Tool 2.app", false, true},
         fixed +
             " Something else there has its name, so the copy is named \u201CTool 2.app\u201D."},
        {{"/opt/Tool 2.app", true, true},
         fixed + " The earlier copy \u201CTool 2.app\u201D in /opt is replaced."},
    };
    for (const auto& [place, ending] : cases) {
        auto alert =
            shell::relocationAlert("Tool", RelocationKind::diskImage, folder("/opt"), place);
        // The expected ending includes the fixed sentence, so this also proves that nothing stands
        // between it and the added one.
        EXPECT_TRUE(alert.informativeText.ends_with(ending)) << alert.informativeText;
        EXPECT_EQ(alert.messageText, "Copy Tool to /opt?");
    }
}

TEST_F(RelocationTest, TheSystemFolderWhenWritableElseTheUsersOwn) {
    EXPECT_EQ(shell::applicationsFolder(), folder(opt()));
    // A superuser is not stopped by mode bits, so checks that depend on them run inside this
    // helper.
    runWithoutFilePermissionOverride([&] {
        // Mode 0555 leaves the folder readable but not writable, which is enough to pass it over
        // for the user's own.
        fs::permissions(opt(), fs::perms(0555));
        EXPECT_EQ(shell::applicationsFolder(), folder(dir.path() / "home/Applications"));
        EXPECT_FALSE(fs::exists(dir.path() / "home/Applications")) << "made only for the copy";
        // With the home read-only as well, the missing Applications folder could not be created in
        // it, so there is no place to offer.
        fs::permissions(dir.path() / "home", fs::perms(0555));
        EXPECT_EQ(shell::applicationsFolder(), std::nullopt) << "the user's cannot be made";
        // Write access is given back, because the steps that follow remove and create entries in
        // these folders.
        fs::permissions(dir.path() / "home", fs::perms(0755));
        fs::permissions(opt(), fs::perms(0755));
    });
    // A system folder that does not exist is treated like one that cannot be written to.
    fs::remove(opt());
    EXPECT_EQ(shell::applicationsFolder(), folder(dir.path() / "home/Applications"));
    // A regular file as the home rules out any folder below it, whatever the permissions are, so
    // this check needs no helper.
    dir.write("home-file", "");
    sim().get<platform::sim::SimHomeDirectory>().setPath((dir.path() / "home-file").string());
    EXPECT_EQ(shell::applicationsFolder(), std::nullopt);
}

TEST_F(RelocationTest, Outcomes) {
    // Each case arranges one reason for the flow to stop and gives the alerts shown, the result
    // and the launches expected. "copy failed" expects two alerts, the offer and then the error.
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::size_t alerts;
        bool result;
        std::size_t launches;
    };
    const std::vector<Case> cases{
        {"not misplaced", [&] { sim().get<platform::sim::SimVolumes>().diskImages.clear(); }, 0,
         false, 0},
        {"no Applications folder",
         [&] {
             fs::remove(opt());
             dir.write("home-file", "");
             sim().get<platform::sim::SimHomeDirectory>().setPath(
                 (dir.path() / "home-file").string());
         },
         0, false, 0},
        {"declined", [&] { alerts().answers = {1}; }, 1, false, 0},
        {"copy failed", [&] { fs::permissions(dir.path() / "image/Tool.app/bin", fs::perms(0)); },
         2, false, 0},
        {"copied", [] {}, 1, true, 1},
    };
    for (const auto& c : cases) {
        alerts().shown.clear();
        alerts().answers.clear();
        launcher().launches.clear();
        application().activateCalls = 0;
        // Everything that an earlier case may have cleared, moved or removed is set up again
        // before this case arranges its own change.
        sim().get<platform::sim::SimVolumes>().diskImages = {(dir.path() / "image").string()};
        sim().get<platform::sim::SimHomeDirectory>().setPath((dir.path() / "home").string());
        fs::remove_all(opt());
        fs::remove(dir.path() / "home-file");
        dir.mkdir("root/opt");
        c.arrange();
        runWithoutFilePermissionOverride(
            [&] { EXPECT_EQ(shell::relocateIfNeeded(bundle(), {}), c.result) << c.name; });
        // Makes the folder readable again after the failed copy; the next case has to copy from
        // the same image.
        fs::permissions(dir.path() / "image/Tool.app/bin", fs::perms(0755));
        EXPECT_EQ(alerts().shown.size(), c.alerts) << c.name;
        EXPECT_EQ(launcher().launches.size(), c.launches) << c.name;
        // The application is activated once for the whole flow, however many alerts follow: "copy
        // failed" shows two and still activates once.
        EXPECT_EQ(application().activateCalls, c.alerts ? 1 : 0) << c.name;
    }
    // The last case is the successful one, so its copy is still on disk here. These two checks
    // depend on that order.
    EXPECT_TRUE(fs::exists(opt() / "Tool.app/bin/pomodeck-revela"));
    EXPECT_TRUE(fs::exists(dir.path() / "image/Tool.app")) << "the copy opened is left";
}

TEST_F(RelocationTest, ATestEnvironmentIsNeverRelocated) {
    // The bundle does lie on a disk image, so the environment alone keeps the offer away.
    EXPECT_FALSE(shell::relocateIfNeeded(bundle(), {{"XCTestSessionIdentifier", "x"}}));
    EXPECT_TRUE(alerts().shown.empty());
}

TEST_F(RelocationTest, ACopyThatFailsIsReported) {
    // The file occupies the first name, so the copy is meant for another one. The file has to
    // survive although the copy then fails.
    dir.write("root/opt/Tool.app", "a file where the copy goes");
    // The source folder cannot be read, so the failure comes during copying, after the offer has
    // been accepted.
    fs::permissions(dir.path() / "image/Tool.app/bin", fs::perms(0));
    runWithoutFilePermissionOverride([&] { EXPECT_FALSE(shell::relocateIfNeeded(bundle(), {})); });
    fs::permissions(dir.path() / "image/Tool.app/bin", fs::perms(0755));
    // The offer comes first and the warning second. With no answer set, the simulated alert takes
    // the copy button.
    ASSERT_EQ(alerts().shown.size(), 2u);
    EXPECT_EQ(alerts().shown[1].messageText,
              "\u201CTool\u201D could not be copied to " + opt().string() + ".");
    EXPECT_EQ(alerts().shown[1].style, platform::AlertStyle::warning);
    EXPECT_FALSE(alerts().shown[1].informativeText.empty());
    // The partly filled staging folder must be removed as well, or each failed try would leave one
    // behind.
    EXPECT_TRUE(stagingLeftIn(opt()).empty());
    EXPECT_TRUE(fs::is_regular_file(opt() / "Tool.app")) << "what was there stays";
}

TEST_F(RelocationTest, DecliningInTheUsersFolderLeavesNoNewFolder) {
    alerts().answers = {1};
    runWithoutFilePermissionOverride([&] {
        // A read-only system folder sends the offer to the home, where Applications does not exist
        // yet. The offer can name the folder without creating it.
        fs::permissions(opt(), fs::perms(0555));
        EXPECT_FALSE(shell::relocateIfNeeded(bundle(), {}));
        fs::permissions(opt(), fs::perms(0755));
    });
    ASSERT_EQ(alerts().shown.size(), 1u);
    EXPECT_EQ(alerts().shown[0].messageText,
              "Copy Tool to " + (dir.path() / "home/Applications").string() + "?");
    EXPECT_FALSE(fs::exists(dir.path() / "home/Applications"));
    // Accepted, the folder is made for the copy.
    runWithoutFilePermissionOverride([&] {
        fs::permissions(opt(), fs::perms(0555));
        // The one prepared answer was used up by the first offer, so this offer is accepted.
        EXPECT_TRUE(shell::relocateIfNeeded(bundle(), {}));
        fs::permissions(opt(), fs::perms(0755));
    });
    EXPECT_TRUE(fs::exists(dir.path() / "home/Applications/Tool.app/bin/pomodeck-revela"));
}

// What stands at the bundle's name in the folder, and where the copy goes. Only an earlier copy
// of the program (the same identifier) makes way; everything else is left as it is.
TEST_F(RelocationTest, OnlyAnEarlierCopyIsReplaced) {
    // Each case names the folder the copy should end in, whether the offer announces a
    // replacement, and the paths that must still exist afterwards.
    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string copiedTo;
        bool replaced;
        std::vector<fs::path> kept;
    };
    // Puts a marker file into a tree; if it is still there at the end, the tree was neither
    // replaced nor emptied.
    auto foreign = [&](const fs::path& path) { dir.write(path / "mine", "the user's"); };
    const std::vector<Case> cases{
        {"nothing there", [] {}, "Tool.app", false, {}},
        {"an earlier copy",
         [&] {
             writeInstallTree(dir, "root/opt/Tool.app");
             // This file is not in the new tree. Its absence afterwards shows that the old tree
             // was replaced as a whole and not merged with the new one.
             dir.write("root/opt/Tool.app/bin/old-only", "old");
         },
         "Tool.app",
         true,
         {}},
        {"a folder of the user's",
         [&] { foreign("root/opt/Tool.app"); },
         "Tool 2.app",
         false,
         {"Tool.app/mine"}},
        {"a file of the user's",
         [&] { dir.write("root/opt/Tool.app", "notes"); },
         "Tool 2.app",
         false,
         {"Tool.app"}},
        {"the program without its information keys",
         [&] {
             // The program file by itself does not prove an earlier copy. Without information keys
             // the tree is treated as the user's.
             dir.write("root/opt/Tool.app/bin/pomodeck-revela", "");
             foreign("root/opt/Tool.app");
         },
         "Tool 2.app",
         false,
         {"Tool.app/mine", "Tool.app/bin/pomodeck-revela"}},
        {"another program's tree",
         [&] {
             // The layout matches completely and only the identifier differs, which is enough to
             // leave the tree alone.
             writeInstallTree(dir, "root/opt/Tool.app", "org.example.Other");
             foreign("root/opt/Tool.app");
         },
         "Tool 2.app",
         false,
         {"Tool.app/mine"}},
        {"information keys that are a link",
         [&] {
             // The link leads to keys with the right identifier, yet the tree is not accepted: the
             // keys must be a file in the tree itself.
             dir.write("root/opt/Tool.app/bin/pomodeck-revela", "");
             fs::create_directories(opt() / "Tool.app/share/pomodeck-revela");
             fs::create_symlink(dir.path() / "image/Tool.app/share/pomodeck-revela/Info.plist",
                                opt() / "Tool.app/share/pomodeck-revela/Info.plist");
             foreign("root/opt/Tool.app");
         },
         "Tool 2.app",
         false,
         {"Tool.app/mine"}},
        {"a link to an earlier copy",
         [&] {
             // The link's target would pass as an earlier copy, but the link itself does not. The
             // kept path is read through the link, so it shows that both link and target are still
             // there.
             writeInstallTree(dir, "elsewhere/Tool.app");
             fs::create_symlink(dir.path() / "elsewhere/Tool.app", opt() / "Tool.app");
         },
         "Tool 2.app",
         false,
         {"Tool.app/bin/pomodeck-revela"}},
        {"the user's, then an earlier copy under the next name",
         [&] {
             // The same test is applied to each name in turn. "Tool.app" is the user's and is
             // passed over, "Tool 2.app" holds an earlier copy and is replaced, so the search does
             // not go on to a third name.
             foreign("root/opt/Tool.app");
             writeInstallTree(dir, "root/opt/Tool 2.app");
             dir.write("root/opt/Tool 2.app/bin/old-only", "old");
         },
         "Tool 2.app",
         true,
         {"Tool.app/mine"}},
    };
    for (const auto& c : cases) {
        alerts().shown.clear();
        launcher().launches.clear();
        fs::remove_all(opt());
        // Removing the applications folder deletes a link in it but not what it points to, so the
        // target of the link case is cleared separately.
        fs::remove_all(dir.path() / "elsewhere");
        dir.mkdir("root/opt");
        c.arrange();
        ASSERT_TRUE(shell::relocateIfNeeded(bundle(), {})) << c.name;
        ASSERT_EQ(launcher().launches.size(), 1u) << c.name;
        // The copy is what gets launched, under the name that was finally chosen, and not the
        // bundle on the image.
        EXPECT_EQ(launcher().launches[0].application, folder(opt() / c.copiedTo)) << c.name;
        EXPECT_TRUE(fs::exists(opt() / c.copiedTo / "share/pomodeck-revela/Info.plist")) << c.name;
        EXPECT_FALSE(fs::exists(opt() / c.copiedTo / "bin/old-only")) << c.name;
        // The offer has to announce a replacement exactly when one takes place, so the user agrees
        // to what really happens.
        EXPECT_EQ(alerts().shown[0].informativeText.ends_with(" is replaced."), c.replaced)
            << c.name;
        for (const auto& path : c.kept)
            EXPECT_TRUE(fs::exists(opt() / path)) << c.name << ": " << path;
        EXPECT_TRUE(stagingLeftIn(opt()).empty()) << c.name;
    }
}

// An image with the install tree at its root is named for its mount point.
TEST_F(RelocationTest, AFolderOfTheUsersNamedLikeTheImageStays) {
    // This tree has no ".app" ending, so the number goes at the very end of the name and the copy
    // becomes "BACKUP 2".
    writeInstallTree(dir, "media/BACKUP");
    sim().get<platform::sim::SimVolumes>().diskImages = {(dir.path() / "media/BACKUP").string()};
    dir.write("root/opt/BACKUP/photos/1.jpg", "jpeg");
    ASSERT_TRUE(shell::relocateIfNeeded(folder(dir.path() / "media/BACKUP"), {}));
    // The four bytes of "jpeg" are still there, so the file was not overwritten.
    EXPECT_EQ(fs::file_size(opt() / "BACKUP/photos/1.jpg"), 4u);
    EXPECT_TRUE(fs::exists(opt() / "BACKUP 2/bin/pomodeck-revela"));
}

TEST_F(RelocationTest, WithNoFreeNameTheReasonIsShownInsteadOfTheOffer) {
    dir.write("root/opt/Tool.app", "");
    // "Tool.app" and the names from "Tool 2.app" to "Tool 1000.app" make 1 + 999 = 1000 taken
    // names, which uses up the whole search.
    for (int n = 2; n <= 1000; ++n)
        dir.write("root/opt/Tool " + std::to_string(n) + ".app", "");
    EXPECT_FALSE(shell::relocateIfNeeded(bundle(), {}));
    // The name is looked for before the user is asked, so the single alert is the error and there
    // is no offer that could not be kept.
    ASSERT_EQ(alerts().shown.size(), 1u);
    EXPECT_EQ(alerts().shown[0].messageText,
              "\u201CTool\u201D could not be copied to " + opt().string() + ".");
    EXPECT_EQ(alerts().shown[0].informativeText,
              opt().string() + " already holds a thousand items called \u201CTool.app\u201D.");
    EXPECT_EQ(fs::file_size(opt() / "Tool.app"), 0u);
    EXPECT_TRUE(launcher().launches.empty());
    EXPECT_TRUE(stagingLeftIn(opt()).empty());
}

TEST_F(RelocationTest, ACopyReplacesAnOlderOneAndTheRelaunchEndsThisProcess) {
    writeInstallTree(dir, "root/opt/Tool.app");
    dir.write("root/opt/Tool.app/bin/old-only", "old");
    dir.write("image/Tool.app/.hidden", "h");
    // The target of the link does not exist in this test. The link has to be copied as a link;
    // following it would fail or bring in files from outside the bundle.
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "image/Tool.app/link-out");
    // Starting as an accessory makes it visible that the flow turns the application regular before
    // it ends.
    application().setActivationPolicy(platform::ActivationPolicy::accessory);
    ASSERT_TRUE(shell::relocateIfNeeded(bundle(), {}));
    EXPECT_EQ(application().activationPolicy(), platform::ActivationPolicy::regular);
    auto copy = opt() / "Tool.app";
    EXPECT_FALSE(fs::exists(copy / "bin/old-only"));
    EXPECT_TRUE(fs::exists(copy / "bin/pomodeck-revela"));
    EXPECT_TRUE(fs::exists(copy / ".hidden"));
    // Both calls look at the link itself and not at its target, so they work although the target
    // is missing.
    EXPECT_TRUE(fs::is_symlink(copy / "link-out"));
    EXPECT_EQ(fs::read_symlink(copy / "link-out"), dir.path() / "elsewhere");
    EXPECT_TRUE(stagingLeftIn(opt()).empty());

    ASSERT_EQ(launcher().launches.size(), 1u);
    EXPECT_EQ(launcher().launches[0].application, folder(copy));
    EXPECT_EQ(application().terminateCalls, 0) << "not before the launch is done";
    // Completes the first recorded launch without a failure. Ending the process is then left to
    // the queue, hence the run before the next check.
    launcher().complete(0);
    sim().runUntilIdle();
    EXPECT_EQ(application().terminateCalls, 1);
    // Still only the offer: a launch that succeeds is not reported.
    EXPECT_EQ(alerts().shown.size(), 1u);
}

TEST_F(RelocationTest, ARelaunchThatFailsIsReportedAndThisProcessEndsAnyway) {
    // Called directly, with no copy on disk, because the launcher is simulated and only the
    // handling of its answer matters here.
    shell::relaunchCopy(folder(opt() / "Tool.app"));
    // The completion only queues the report, so no alert is shown inside the launcher's callback;
    // it appears when the queue runs.
    launcher().complete(0, platform::Failure{"NSPOSIXErrorDomain", 2, "No such file."});
    EXPECT_TRUE(alerts().shown.empty()) << "a task of its own";
    sim().runUntilIdle();
    ASSERT_EQ(alerts().shown.size(), 1u);
    EXPECT_EQ(alerts().shown[0].messageText, "\u201CTool\u201D could not be opened after copying.");
    // The launcher's own message comes first, followed by the folder where the user can open the
    // copy by hand.
    EXPECT_EQ(alerts().shown[0].informativeText,
              "No such file. Open the copy in " + opt().string() + ".");
    // The process ends here too, just as after a successful launch, and it ends only once.
    EXPECT_EQ(application().terminateCalls, 1);
}

} // namespace
