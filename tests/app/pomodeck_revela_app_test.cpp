/*
 * Tests the assembled program on a simulated desktop, from its construction through its launch to
 * the commands in its menus. The fixture prepares the home folder and preferences, and each test
 * then builds a PomodeckRevelaApp, launches it and inspects its delegate and the simulated
 * services. Bundle, resources and environment are set up before the launch that is to see them.
 * The callback given to the program stands in for showing the Settings scene and records each
 * request for it.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

#include "app/pomodeck_revela_app.h"
#include "model/preferences.h"
#include "platform/defaults/bundle.h"
#include "platform/defaults/user_defaults.h"
#include "platform/desktop/services.h"
#include "platform/input/event_modifiers.h"
#include "platform/plist/property_list.h"
#include "platform/sim/sim_alert_presenter.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_home_directory.h"
#include "platform/sim/sim_software_update.h"
#include "platform/sim/sim_status_bar.h"
#include "platform/sim/sim_system_paths.h"
#include "settings/bug_report_button.h"
#include "shell/about_box.h"
#include "shell/settings_opener/settings_opener.h"
#include "shell/status_item_controller.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using app::PomodeckRevelaApp;
using platform::Menu;
using platform::PlistValue;
namespace modifier = platform::event_modifier;

namespace {

// A menu row reduced to what the tests compare, so that a whole menu can be checked in one
// expectation; the stream operator makes a mismatch readable.
struct Row {
    std::string title;
    std::string key;
    std::uint64_t mask;
    friend bool operator==(const Row&, const Row&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Row& row) {
        return out << row.title << " [" << row.key << " " << row.mask << "]";
    }
};

std::vector<Row> rows(const Menu& menu) {
    std::vector<Row> result;
    for (auto& row : menu.items())
        if (row->isSeparator())
            result.push_back({"-", "", 0});
        else
            result.push_back(
                {row->title(), row->keyEquivalent(), row->keyEquivalentModifierMask()});
    return result;
}

} // namespace

// The program on a simulated system whose home folder is the test's own.
class PomodeckRevelaAppTest : public SimTest {
protected:
    PomodeckRevelaAppTest() {
        sim().get<platform::sim::SimHomeDirectory>().setPath(temp.mkdir("home").string());
        // The status item is on for every test here; the activation policy expected after a full
        // launch depends on it.
        model::Preferences::shared().setShowsStatusItem(true);
        model::Preferences::shared().setHotkeyPrescanDepth(0);
    }

    // The caller must keep the returned program: scenes holds bare pointers to the store inside
    // its delegate.
    std::unique_ptr<PomodeckRevelaApp> launch() {
        auto program = std::make_unique<PomodeckRevelaApp>([this](model::MenuStore& store) {
            scenes.push_back(&store);
            // Noted at the moment of the request, since a later look could not tell whether the
            // program was active before the scene or only after it.
            activeAtScene.push_back(app().isActive());
        });
        program->launch();
        // Runs the work the launch has queued. Tests that call launch() on their own program skip
        // this and see only what is done by the time it returns.
        sim().runUntilIdle();
        return program;
    }

    // The program runs from a disk image, with an Applications folder to copy it into.
    void runFromADiskImage() {
        sim().get<platform::sim::SimSystemPaths>().root = temp.mkdir("system").string();
        temp.mkdir("system/opt");
        temp.write("image/Tool.app/bin/pomodeck-revela", "#!/bin/sh\n");
        // Registers the folder above the bundle as the disk image, which makes the bundle set
        // below count as lying on one. Call this helper before the program is launched.
        sim().get<platform::sim::SimVolumes>().diskImages.insert((temp.path() / "image").string());
        platform::mainBundle().setBundleFolder(temp.path() / "image/Tool.app");
    }

    platform::sim::SimApplication& app() { return sim().get<platform::sim::SimApplication>(); }
    // Performs the row's action directly with a made-up click, so no menu has to be open.
    static void click(platform::MenuRow& row) {
        platform::performRowAction(row, platform::Event::click(0));
    }

    TempDir temp;
    std::vector<model::MenuStore*> scenes;
    std::vector<bool> activeAtScene;
};

TEST_F(PomodeckRevelaAppTest, TheMainMenuHoldsTheProgramsCommandsAndHelp) {
    auto program = launch();
    auto main = app().mainMenu();
    ASSERT_TRUE(main);
    ASSERT_EQ(main->numberOfItems(), 2u);
    EXPECT_EQ(main->itemAtIndex(0)->title(), "Pomodeck Revela");
    EXPECT_EQ(main->itemAtIndex(1)->title(), "Help");
    EXPECT_THAT(rows(*main->itemAtIndex(0)->submenu()),
                testing::ElementsAre(Row{"About Pomodeck Revela", "", 0}, Row{"-", "", 0},
                                     Row{"Settings…", ",", modifier::command}, Row{"-", "", 0},
                                     Row{"Quit Pomodeck Revela", "q", modifier::command}));
    EXPECT_THAT(rows(*main->itemAtIndex(1)->submenu()),
                testing::ElementsAre(Row{"Report a Bug", "", 0}));
    // Compared with the address lookup and not with a fixed value, so the test holds whether or
    // not a usable tracker address is set.
    EXPECT_EQ(main->itemAtIndex(1)->submenu()->itemAtIndex(0)->isEnabled(),
              settings::bugTrackerURL(settings::bugTrackerAddress()).has_value());

    // Separators count as items: About is 0, Settings 2 and Quit 4. The simulated application only
    // counts the request to end, so the test can go on and click About.
    click(*main->itemAtIndex(0)->submenu()->itemAtIndex(4));
    EXPECT_EQ(app().terminateCalls, 1);
    // The About command shows the program's own About window, made from the resources' text.
    click(*main->itemAtIndex(0)->submenu()->itemAtIndex(0));
    const auto& about = shell::AboutBox::shared().aboutWindow;
    ASSERT_TRUE(about) << "no About window: REVELA_RESOURCES must name the resources with About";
    EXPECT_EQ(about->title(), "About Pomodeck Revela");
    EXPECT_TRUE(about->isVisible());
    // Proves that the program's own window replaces the system's standard panel and does not come
    // in addition to it.
    EXPECT_EQ(app().standardAboutPanels, 0);
}

// Runs every way of asking for Settings through the same checks: exactly one scene, for the
// program's own store, with the program already active.
TEST_F(PomodeckRevelaAppTest, SettingsComeFromTheSettingsCommandWhereverTheyAreAskedFor) {
    auto program = launch();
    struct Case {
        const char* name;
        std::function<void()> ask;
    };
    std::vector<Case> table{
        {"the opener", [] { shell::openSettings(); }},
        {"a reopen", [this] { app().reopen(); }},
        {"the Settings command", [this] { click(*shell::settingsMenuItem()); }},
        {"the menu's Customize row",
         [&] {
             auto& menu = *program->delegate->statusItem->menu;
             // The menu is rebuilt first so that its rows exist; Customize is then the last of
             // them.
             program->delegate->statusItem->rebuildMenu(menu);
             click(*menu.itemAtIndex(menu.numberOfItems() - 1));
         }},
    };
    for (auto& c : table) {
        // Cleared for each case, or the scenes of earlier cases would add to the count.
        scenes.clear();
        activeAtScene.clear();
        // Starts every case inactive, so a true value in activeAtScene can only come from the
        // request having activated the program.
        app().active = false;
        c.ask();
        sim().runUntilIdle();
        ASSERT_EQ(scenes.size(), 1u) << c.name;
        EXPECT_EQ(scenes[0], &program->delegate->store) << c.name;
        EXPECT_TRUE(activeAtScene[0]) << c.name;
    }
}

TEST_F(PomodeckRevelaAppTest, TheReopenAnswerIsAlwaysYes) {
    auto program = launch();
    EXPECT_TRUE(program->delegate->applicationShouldHandleReopen(true));
    EXPECT_TRUE(program->delegate->applicationShouldHandleReopen(false));
    // One scene for each call, whatever the flag says. No queue is run in between, so the scene is
    // asked for within the call itself.
    EXPECT_EQ(scenes.size(), 2u);
}

TEST_F(PomodeckRevelaAppTest, FinishingTheLaunchRunsEveryStep) {
    // The program's resources as a prerelease build has them, which counts its launches.
    TempDir resources;
    auto& bundle = platform::mainBundle();
    // Links every shipped resource into a temporary folder except the property list, which is
    // written anew there; the shipped files stay untouched.
    for (auto& entry : std::filesystem::directory_iterator(bundle.resourcesFolder()))
        if (entry.path().filename() != "Info.plist")
            std::filesystem::create_symlink(entry.path(),
                                            resources.path() / entry.path().filename());
    std::ifstream shipped(bundle.resourcesFolder() / "Info.plist", std::ios::binary);
    auto info =
        platform::readPropertyList(std::string(std::istreambuf_iterator<char>(shipped), {}));
    ASSERT_TRUE(info && info->asDictionary());
    // Starts from the shipped keys and replaces only the version, so the program still finds all
    // its other entries.
    auto keys = *info->asDictionary();
    keys["CFBundleShortVersionString"] = PlistValue::string("0.2b1");
    resources.write("Info.plist", *platform::writeXmlPropertyList(PlistValue::dictionary(keys)));
    bundle.setResourcesFolder(resources.path());

    // The store is loaded before launching finishes: the default menu is there.
    PomodeckRevelaApp program([](model::MenuStore&) {});
    EXPECT_FALSE(program.delegate->store.items().empty());
    // Construction alone makes neither the status item nor the services provider; both appear only
    // after launch() below.
    EXPECT_FALSE(program.delegate->statusItem);
    EXPECT_FALSE(platform::services().hasProvider());

    TempDir tree;
    // Moves the bundle to a plain folder that is not registered as a disk image, so this launch
    // runs to its end.
    platform::mainBundle().setBundleFolder(tree.path());
    program.launch();
    auto& delegate = *program.delegate;
    ASSERT_TRUE(delegate.statusItem);
    EXPECT_TRUE(delegate.statusItem->statusItem);
    EXPECT_TRUE(delegate.statusItem->appleMenuOverlay);
    ASSERT_TRUE(delegate.dockIcon);
    // The status item is on and no titled window shows: no task-bar presence.
    EXPECT_EQ(app().activationPolicy(), platform::ActivationPolicy::accessory);
    EXPECT_TRUE(platform::services().hasProvider());
    // Exactly one start: a second one during the launch would fail here as well.
    EXPECT_EQ(sim().get<platform::sim::SimSoftwareUpdate>().updater()->startCalls, 1);
    EXPECT_TRUE(delegate.betaNotice->hasNotedLaunch);
    EXPECT_EQ(platform::standardUserDefaults().integerForKey("LaunchCount"), 1);
}

// Checks the reverse of the full launch: once the relocation relaunches the program, none of the
// later steps may run in this process.
TEST_F(PomodeckRevelaAppTest, ARelocationThatRelaunchesEndsTheStartUp) {
    runFromADiskImage();

    PomodeckRevelaApp program([](model::MenuStore&) {});
    program.launch();
    EXPECT_FALSE(program.delegate->statusItem);
    EXPECT_FALSE(program.delegate->dockIcon);
    EXPECT_TRUE(sim().get<platform::sim::SimStatusBar>().items().empty());
    EXPECT_FALSE(platform::services().hasProvider());
    // The updater is not even created, which says more than a start count of zero.
    EXPECT_EQ(sim().get<platform::sim::SimSoftwareUpdate>().updater(), nullptr);
    EXPECT_FALSE(program.delegate->betaNotice->hasNotedLaunch);
}

TEST_F(PomodeckRevelaAppTest, UnderATestEnvironmentOnlyRelocationAndTheLaunchCountAreSkipped) {
    // On a disk image, which would otherwise offer the copy.
    runFromADiskImage();
    // The variable applies to the whole test process, so it is removed right after the launch and
    // before any check; a failing assertion then cannot leave it set for later tests.
    setenv("XCTestConfigurationFilePath", "/tmp/configuration", 1);

    PomodeckRevelaApp program([](model::MenuStore&) {});
    program.launch();
    unsetenv("XCTestConfigurationFilePath");
    // An empty list shows that the copy was never offered, although the bundle lies on a disk
    // image.
    EXPECT_TRUE(sim().get<platform::sim::SimAlertPresenter>().shown.empty());
    ASSERT_TRUE(program.delegate->statusItem);
    EXPECT_TRUE(program.delegate->statusItem->statusItem);
    EXPECT_TRUE(program.delegate->statusItem->appleMenuOverlay);
    EXPECT_TRUE(program.delegate->dockIcon);
    EXPECT_TRUE(platform::services().hasProvider());
    EXPECT_EQ(sim().get<platform::sim::SimSoftwareUpdate>().updater()->startCalls, 1);
    EXPECT_EQ(platform::standardUserDefaults().integerForKey("LaunchCount"), 0);
}
