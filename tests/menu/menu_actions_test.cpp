/*
 * Checks what choosing a menu item does, against simulated system services. A test performs an
 * item or calls a menu function directly, then reads what the simulation recorded: opened and
 * revealed URLs, session events, scripts, alerts and log lines. Modifiers reach the code through
 * the application's current event, which a scope object sets, and failures are planted in the
 * simulated services before the action. Shortcuts and network locations finish later, so their
 * tests must run the pending threads or the main queue by hand before the outcome shows.
 */
#include <gmock/gmock.h>

#include "menu/folder_listing.h"
#include "menu/menu_actions.h"
#include "menu/menu_fixture.h"
#include "menu/shortcuts_cache.h"
#include "menu/system_locations.h"
#include "platform/input/event_modifiers.h"
#include "platform/session/login_window.h"
#include "platform/sim/sim_log.h"
#include "platform/sim/sim_login_window.h"
#include "platform/sim/sim_script_runner.h"
#include "platform/ui/application.h"
#include "support/test_data.h"

using model::MenuItem;
using model::MenuItemKind;
using platform::Application;
using platform::Event;
using platform::Url;
using testing::ElementsAre;
namespace modifier = platform::event_modifier;

namespace {

// Ignores the selector and the row, so the count tells that the target was reached, not by which
// command.
class SettingsTarget : public platform::ActionTarget {
public:
    bool performAction(std::string_view, platform::MenuRow*) override {
        ++opened;
        return true;
    }
    int opened = 0;
};

} // namespace

class MenuActionsTest : public MenuFixture {
protected:
    platform::sim::SimLoginWindow& loginWindow() {
        return sim().get<platform::sim::SimLoginWindow>();
    }
    platform::sim::SimScriptRunner& scripts() {
        return sim().get<platform::sim::SimScriptRunner>();
    }
    const std::vector<std::string>& logLines() { return sim().get<platform::sim::SimLog>().lines; }
    // Turns the URLs into strings, so that a failed match prints readable addresses and the tables
    // can hold plain text.
    std::vector<std::string> openedTexts() {
        std::vector<std::string> texts;
        for (auto& url : workspace().opened)
            texts.push_back(url.string());
        return texts;
    }
    // Performs the item as a click holding the modifiers chooses it.
    void perform(const MenuItem& model, std::uint64_t modifiers = 0) {
        // The scope needs a name: a temporary would end with its own statement, and the event
        // would no longer be current when the item is performed.
        Application::CurrentEventScope scope(app(), Event::click(modifiers));
        menu::performMenuItem(model);
    }
    // The reference points into the list of shown alerts, so it must not be used after that list
    // is cleared. EXPECT is used because ASSERT needs a function that returns void.
    const platform::Alert& onlyAlert() {
        EXPECT_EQ(alerts().shown.size(), 1u);
        return alerts().shown.back();
    }
    Url file = Url::fileURLWithPath("/Users/me/notes.txt");
};

TEST_F(MenuActionsTest, CommandInTheCurrentEventReveals) {
    struct Case {
        std::optional<Event> event;
        bool reveals;
    };
    // Option with Shift shows that other modifiers do not count; the key event with Command and
    // Control shows that Command works beside another modifier and without a click.
    std::vector<Case> table{
        {std::nullopt, false},
        {Event::click(0), false},
        {Event::click(modifier::option | modifier::shift), false},
        {Event::click(modifier::command), true},
        {Event::key("o", modifier::command | modifier::control), true},
    };
    for (auto& c : table) {
        // The counts below are per row, so the records of the previous row have to go first.
        workspace().opened.clear();
        workspace().revealed.clear();
        // Declared inside the loop, so each row's event ends with its row. For nullopt it stays
        // empty and the code runs with no current event at all.
        std::optional<Application::CurrentEventScope> scope;
        if (c.event)
            scope.emplace(app(), *c.event);
        menu::openOrReveal(file);
        EXPECT_EQ(workspace().revealed.size(), c.reveals ? 1u : 0u);
        EXPECT_EQ(workspace().opened.size(), c.reveals ? 0u : 1u);
    }
}

TEST_F(MenuActionsTest, KeysHeldWithoutAnEventDoNotReveal) {
    // A global hot key runs with no current event, whatever is held.
    app().heldModifiers = modifier::command;
    // The held Command key is known to the application here, yet the file opens: the decision
    // rests on the event alone.
    menu::performMenuItem(fileMenuItem(make("notes.txt")));
    EXPECT_EQ(workspace().opened.size(), 1u);
    EXPECT_TRUE(workspace().revealed.empty());
}

TEST_F(MenuActionsTest, AnEntryOpensItsURLAndRevealsItsFile) {
    menu::DynamicEntry entry;
    // The two paths differ on purpose, so the checks can tell which one was opened and which was
    // revealed.
    entry.url = Url::fileURLWithPath("/Users/me/target.txt");
    entry.fileURL = Url::fileURLWithPath("/Users/me/alias");
    menu::openEntry(entry);
    EXPECT_EQ(workspace().opened, std::vector<Url>{*entry.url});
    {
        // The block ends the Command event before the bare entry below is first opened, so that
        // call runs without a modifier.
        Application::CurrentEventScope scope(app(), Event::click(modifier::command));
        menu::openEntry(entry);
    }
    // Each reveal is recorded as a list of URLs, so one reveal of one file is a list within a
    // list.
    EXPECT_EQ(workspace().revealed, (std::vector<std::vector<Url>>{{*entry.fileURL}}));

    // Has neither URL, so both the plain and the Command path must do nothing; the counts of 1
    // below come from the first entry.
    menu::DynamicEntry bare;
    menu::openEntry(bare);
    Application::CurrentEventScope scope(app(), Event::click(modifier::command));
    menu::openEntry(bare);
    EXPECT_EQ(workspace().opened.size(), 1u);
    EXPECT_EQ(workspace().revealed.size(), 1u);
}

TEST_F(MenuActionsTest, KindsThatOpenAPageOrAnApplication) {
    struct Case {
        MenuItemKind kind;
        std::string opened;
    };
    std::vector<Case> table{
        {MenuItemKind::aboutThisMac,
         "x-apple.systempreferences:com.apple.SystemProfiler.AboutExtension"},
        {MenuItemKind::softwareUpdate,
         "x-apple.systempreferences:com.apple.Software-Update-Settings.extension"},
        {MenuItemKind::dockPrefs, "x-apple.systempreferences:com.apple.Desktop-Settings.extension"},
        {MenuItemKind::appStore, menu::appStoreURL().string()},
        {MenuItemKind::systemPrefs, menu::systemSettingsURL().string()},
        {MenuItemKind::simpleSystemPrefs, menu::systemSettingsURL().string()},
    };
    for (auto& c : table) {
        workspace().opened.clear();
        // Command is held to show that these kinds ignore it: the page still opens, and nothing is
        // revealed.
        perform(item(c.kind), modifier::command);
        EXPECT_THAT(openedTexts(), ElementsAre(c.opened)) << c.kind.rawString();
    }
    EXPECT_TRUE(workspace().revealed.empty());
}

TEST_F(MenuActionsTest, TheSoftwareKindsOpenTheSystemsWebPage) {
    struct Case {
        std::string osRelease;
        std::vector<std::string> opened;
    };
    // A valid address is expected twice because both kinds are performed. Quotes are optional and
    // http is accepted, while a file or javascript address, one with a space and a missing
    // HOME_URL open nothing.
    std::vector<Case> table{
        {"NAME=\"Debian GNU/Linux\"\nHOME_URL=\"https://www.debian.org/\"\n",
         {"https://www.debian.org/", "https://www.debian.org/"}},
        {"HOME_URL=http://example.org/os\n", {"http://example.org/os", "http://example.org/os"}},
        {"HOME_URL=\"file:///etc/passwd\"\n", {}},
        {"HOME_URL=\"javascript:alert(1)\"\n", {}},
        {"HOME_URL=\"https://a b/\"\n", {}},
        {"NAME=Nothing\n", {}},
    };
    for (auto& c : table) {
        workspace().opened.clear();
        // Written anew for each row; the changing results show that the address is not kept from
        // an earlier row.
        temp.write("root/etc/os-release", c.osRelease);
        perform(item(MenuItemKind::getMacOSXSoftware));
        perform(item(MenuItemKind::getMacOSXSoftware2));
        EXPECT_EQ(openedTexts(), c.opened) << c.osRelease;
    }
}

TEST_F(MenuActionsTest, TheItemsFolderIsRevealedWhetherOrNotCommandIsHeldOrItExists) {
    perform(item(MenuItemKind::revealPomodeckRevelaItems));
    perform(item(MenuItemKind::revealPomodeckRevelaItems), modifier::command);
    EXPECT_EQ(workspace().revealed,
              (std::vector<std::vector<Url>>{{menu::itemsFolderURL()}, {menu::itemsFolderURL()}}));
    // Revealing must not create the folder as a side effect.
    EXPECT_FALSE(std::filesystem::exists(menu::itemsFolderURL().path()));
}

TEST_F(MenuActionsTest, AFileItemOpensRevealsOrDoesNothingWhenItsTargetIsGone) {
    auto url = make("notes.txt");
    perform(fileMenuItem(url));
    perform(fileMenuItem(url), modifier::command);
    EXPECT_EQ(workspace().opened.size(), 1u);
    EXPECT_EQ(workspace().revealed.size(), 1u);
    // The item is built while the file exists, so it has a location. Then the file is removed and
    // the bookmark dropped, which leaves neither a path nor a bookmark that leads to a target.
    auto gone = fileMenuItem(make("gone.txt"));
    std::filesystem::remove(temp.path() / "gone.txt");
    gone.location->bookmark.reset();
    perform(gone);
    // A file item that was never given a target must be as harmless as one whose target is gone.
    perform(item(MenuItemKind::fsObject));
    // Still the one opening from the first perform; the two items without a target added none.
    EXPECT_EQ(workspace().opened.size(), 1u);
}

TEST_F(MenuActionsTest, CustomizeActivatesAndOpensTheSettings) {
    auto target = std::make_shared<SettingsTarget>();
    auto main = platform::Menu::make("Main");
    auto appMenu = platform::Menu::make("Pomodeck Revela");
    // The target can be reached only through this row, one level down in the main menu, so the
    // menu must be built and installed before the item is performed.
    auto settings = platform::MenuRow::make("Settings…", "showSettingsWindow:", ",");
    settings->setTarget(target);
    appMenu->addItem(settings);
    auto top = platform::MenuRow::make("Pomodeck Revela");
    top->setSubmenu(appMenu);
    main->addItem(top);
    app().setMainMenu(main);
    perform(item(MenuItemKind::customizePomodeckRevela));
    EXPECT_EQ(target->opened, 1);
    // Only a lower bound: the test asks that the application comes forward, not how many times it
    // is told to.
    EXPECT_GE(app().activateCalls, 1);
    perform(item(MenuItemKind::quitPomodeckRevela));
    EXPECT_EQ(app().terminateCalls, 1);
}

TEST_F(MenuActionsTest, KindsWithoutAnActionDoNothing) {
    for (auto kind : {MenuItemKind::separator, MenuItemKind::submenu, MenuItemKind::recentItems,
                      MenuItemKind::shortcuts, MenuItemKind::location, MenuItemKind::dockMenu,
                      MenuItemKind::gather, MenuItemKind::menuCommand})
        perform(item(kind), modifier::command);
    // A kind known only by its name must be passed over without an alert, like the listed kinds.
    perform(item(MenuItemKind::unknownKind("Teleport")));
    EXPECT_TRUE(workspace().opened.empty());
    EXPECT_TRUE(workspace().revealed.empty());
    EXPECT_TRUE(loginWindow().sent.empty());
    EXPECT_TRUE(scripts().executed.empty());
    EXPECT_TRUE(alerts().shown.empty());
    EXPECT_EQ(app().terminateCalls, 0);
}

TEST_F(MenuActionsTest, SessionKindsSendTheirCommands) {
    for (auto kind :
         {MenuItemKind::sleep, MenuItemKind::restart, MenuItemKind::shutdown, MenuItemKind::logOut,
          MenuItemKind::restartForced, MenuItemKind::shutdownForced, MenuItemKind::logOutForced})
        perform(item(kind));
    std::vector<std::string> events;
    for (auto& sent : loginWindow().sent)
        events.push_back(sent.eventID);
    // The codes stand in the order of the kinds above, so the plain and the forced forms cannot be
    // swapped unnoticed: restart sends rrst, restartForced sends rest.
    EXPECT_THAT(events, ElementsAre("slep", "rrst", "rsdn", "logo", "rest", "shut", "rlgo"));
    EXPECT_TRUE(alerts().shown.empty());
}

TEST_F(MenuActionsTest, ASessionCommandThatFailsSaysSoAfterActivating) {
    std::vector<std::size_t> alertsAtActivation;
    // Stores how many alerts had been shown at each activation. The single 0 expected at the end
    // means one activation, made before the alert appeared.
    app().onActivate = [&] { alertsAtActivation.push_back(alerts().shown.size()); };
    // Queued before the item is performed, as the simulated login window gives it in reply to the
    // command. The same number comes back in the log line.
    loginWindow().answers.push_back(-1712);
    perform(item(MenuItemKind::restart));
    auto& alert = onlyAlert();
    EXPECT_EQ(alert.messageText, "“Restart…” could not be completed.");
    EXPECT_EQ(alert.informativeText, "The system's session service did not answer in time.");
    // The log keeps the error with its number, while the alert shows only a sentence for the user.
    // The escapes are the same quotes and ellipsis as in the alert's text.
    EXPECT_THAT(
        logLines(),
        ElementsAre("Pomodeck Revela: \u201CRestart\u2026\u201D failed: sendFailed(-1712)"));
    EXPECT_THAT(alert.buttons, ElementsAre("OK"));
    EXPECT_EQ(alertsAtActivation, std::vector<std::size_t>{0});
}

TEST_F(MenuActionsTest, ARefusedSessionCommandNamesTheAuthorizationService) {
    loginWindow().answers.push_back(platform::event_error::notPermitted);
    // The item's own name takes the place of the standard title, so the alert speaks of “Power
    // Off”.
    perform(item(MenuItemKind::shutdown, "Power Off"));
    auto& alert = onlyAlert();
    EXPECT_EQ(alert.messageText, "“Power Off” was not allowed on this system.");
    EXPECT_EQ(alert.informativeText,
              "The system's authorization service refused it. An administrator can allow it.");
    EXPECT_THAT(alert.buttons, ElementsAre("OK"));
    // A refusal is only explained; no settings page is opened for it.
    EXPECT_TRUE(workspace().opened.empty());
}

TEST_F(MenuActionsTest, ScriptKindsSendTheirExactScripts) {
    perform(item(MenuItemKind::forceQuit));
    perform(item(MenuItemKind::lockScreen));
    // Adjacent literals are joined, so the space after "command" belongs to the script. The whole
    // text is compared, and any change in wording fails here.
    EXPECT_THAT(scripts().executed,
                ElementsAre("tell application \"System Events\" to key code 53 using {command "
                            "down, option down}",
                            "tell application \"System Events\" to key code 12 using {command "
                            "down, control down}"));
}

TEST_F(MenuActionsTest, DockKindsSendTheirCommands) {
    for (auto kind :
         {MenuItemKind::dockMagnification, MenuItemKind::dockHiding, MenuItemKind::dockPosLeft,
          MenuItemKind::dockPosBottom, MenuItemKind::dockPosRight})
        perform(item(kind));
    using Dock = bridges::SystemEventsBridge::DockCommand;
    using Edge = bridges::SystemEventsBridge::ScreenEdge;
    // Both sides take their text from dockScript, so this checks which command each kind maps to
    // and in what order, not the wording of the scripts.
    EXPECT_THAT(
        scripts().executed,
        ElementsAre(bridges::SystemEventsBridge::dockScript(Dock::toggleMagnification()),
                    bridges::SystemEventsBridge::dockScript(Dock::toggleHiding()),
                    bridges::SystemEventsBridge::dockScript(Dock::setScreenEdge(Edge::left)),
                    bridges::SystemEventsBridge::dockScript(Dock::setScreenEdge(Edge::bottom)),
                    bridges::SystemEventsBridge::dockScript(Dock::setScreenEdge(Edge::right))));
}

TEST_F(MenuActionsTest, AFailedScriptShowsItsError) {
    using Dock = bridges::SystemEventsBridge::DockCommand;
    using Edge = bridges::SystemEventsBridge::ScreenEdge;
    // Failures are looked up by the script's full text, so the key is built with the function that
    // also makes the script to be run.
    scripts().failures[bridges::SystemEventsBridge::dockScript(Dock::setScreenEdge(Edge::left))] =
        platform::ScriptErrorInfo{-1728, "There is no Dock on this system."};
    perform(item(MenuItemKind::dockPosLeft));
    auto& alert = onlyAlert();
    EXPECT_EQ(alert.messageText, "“Position Dock on Left” could not be completed.");
    // The message of the script error is passed on to the user as it is.
    EXPECT_EQ(alert.informativeText, "There is no Dock on this system.");
    EXPECT_THAT(logLines(),
                ElementsAre("Pomodeck Revela: \u201CPosition Dock on Left\u201D "
                            "failed: scriptError(\"There is no Dock on this system.\")"));
}

TEST_F(MenuActionsTest, ARefusedScriptNamesTheAuthorizationService) {
    // No message comes with this error, so the code alone has to select the wording about
    // permission.
    scripts().failures[std::string(menu::lockScreenScript)] =
        platform::ScriptErrorInfo{platform::event_error::notPermitted, std::nullopt};
    perform(item(MenuItemKind::lockScreen));
    EXPECT_EQ(onlyAlert().messageText, "“Lock Screen” was not allowed on this system.");
}

TEST_F(MenuActionsTest, PagesAndURLsThatAreNoValidURLOpenNothing) {
    menu::openSettingsPane("com.apple.Foo");
    // The space makes the resulting address invalid, so this call leaves no trace in the list
    // below.
    menu::openSettingsPane("bad id");
    menu::openURLString("https://example.org/a");
    menu::openURLString("not a url");
    menu::openURLString("");
    EXPECT_THAT(openedTexts(),
                ElementsAre("x-apple.systempreferences:com.apple.Foo", "https://example.org/a"));
}

class ShortcutActionsTest : public MenuActionsTest {
protected:
    ShortcutActionsTest() {
        // Set for each test, because AShortcutThatFailsSaysWhy puts other paths into the same
        // shared cache.
        menu::ShortcutsCache::shared().provider.toolPath = testDataPath("menu/tools/shortcuts");
    }
    platform::sim::SimDetachedThreads& threads() {
        return sim().get<platform::sim::SimDetachedThreads>();
    }
};

TEST_F(ShortcutActionsTest, WithCommandAShortcutOpensInItsApplicationAndDoesNotRun) {
    // Lasts to the end of the test, so Command counts for both choices and for the work done by
    // runUntilIdle.
    Application::CurrentEventScope scope(app(), Event::click(modifier::command));
    menu::chooseShortcut("4A1B2C3D-0000-4000-8000-000000000005", "Deploy");
    // An identifier with a space gives no valid address. It opens nothing, and the shortcut is not
    // run instead.
    menu::chooseShortcut("has space", "Odd");
    sim().runUntilIdle();
    EXPECT_THAT(openedTexts(),
                ElementsAre("shortcuts://open-shortcut?id=4A1B2C3D-0000-4000-8000-000000000005"));
    // Checked after the queue has run dry, since a run would only create its thread at that point.
    EXPECT_EQ(threads().pendingCount(), 0u);
}

TEST_F(ShortcutActionsTest, AChosenShortcutRunsOnAThreadOfItsOwn) {
    menu::chooseShortcut("4A1B2C3D-0000-4000-8000-000000000005", "Deploy");
    // Choosing only queues the start. The count goes from 0 to 1 once the main queue has run.
    EXPECT_EQ(threads().pendingCount(), 0u);
    sim().runUntilIdle();
    EXPECT_EQ(threads().pendingCount(), 1u);
    // The run must not sit on the shared background queue, where a long shortcut could hold up
    // other work.
    EXPECT_EQ(sim().backgroundQueue().pendingCount(), 0u);
    // First the thread does its work, then the main queue handles what it reported; an alert could
    // appear only after both.
    threads().runPending();
    sim().runUntilIdle();
    EXPECT_TRUE(alerts().shown.empty());
    EXPECT_TRUE(workspace().opened.empty());
}

TEST_F(ShortcutActionsTest, AShortcutThatFailsSaysWhy) {
    struct Case {
        std::string toolPath;
        std::string identifier;
        std::string informative;
    };
    // The first row has a tool that starts and reports a failure, the second a path where no tool
    // exists. The two must lead to different explanations.
    std::vector<Case> table{
        {testDataPath("menu/tools/shortcuts"), "4A1B2C3D-0000-4000-8000-000000000006",
         "Not allowed"},
        {(temp.path() / "no-such-tool").string(), "4A1B2C3D-0000-4000-8000-000000000005",
         "The Shortcuts command-line tool is not installed on this computer."},
    };
    for (auto& c : table) {
        alerts().shown.clear();
        menu::ShortcutsCache::shared().provider.toolPath = c.toolPath;
        // Unlike chooseShortcut, this creates the thread at once, so no runUntilIdle is needed
        // before runPending.
        menu::startShortcut(c.identifier, "Backup");
        threads().runPending();
        // The failure is already known on the thread, but the alert has to wait for the main
        // queue.
        EXPECT_TRUE(alerts().shown.empty());
        sim().runUntilIdle();
        auto& alert = onlyAlert();
        EXPECT_EQ(alert.messageText, "“Backup” could not be run.");
        // Only a part is compared, so the explanation may hold more than the expected words.
        EXPECT_THAT(alert.informativeText, testing::HasSubstr(c.informative));
    }
}

class LocationActionsTest : public MenuActionsTest {
protected:
    // Built by a lambda so that the tool path is already replaced when the fixture is ready.
    bridges::NetworkLocations locations = [] {
        bridges::NetworkLocations made;
        made.toolPath = testDataPath("system/tools/scselect");
        return made;
    }();
    void select(std::string id, std::string name) {
        menu::startLocationSelection({std::move(id), std::move(name), false}, locations);
        // Even a failing selection shows nothing until the main queue runs, so the call itself
        // never brings up an alert.
        EXPECT_TRUE(alerts().shown.empty());
        sim().runUntilIdle();
    }
};

TEST_F(LocationActionsTest, ASwitchedLocationShowsNothing) {
    select("8F1C2D3E-0002", "Office");
    EXPECT_TRUE(alerts().shown.empty());
}

TEST_F(LocationActionsTest, ALocationThatCannotBeSelectedSaysSo) {
    select("8F1C2D3E-0009", "Cafe");
    EXPECT_EQ(onlyAlert().messageText, "“Cafe” could not be selected.");
    EXPECT_EQ(onlyAlert().informativeText,
              "Changing the network location is limited to administrators of this computer.");
    // onlyAlert expects exactly one alert, so the first must go before the second selection.
    alerts().shown.clear();
    // An empty name would leave empty quotes in the message; the alert puts “<no name>” there.
    select("8F1C2D3E-0009", "");
    EXPECT_EQ(onlyAlert().messageText, "“<no name>” could not be selected.");
}

TEST_F(MenuActionsTest, AnApplicationThatRefusesToQuitIsNamedOrNot) {
    workspace().refusesTermination = true;
    menu::quitApplication({77, "Editor", std::nullopt});
    // A missing name and an empty one are separate cases that must both end in “That application”.
    menu::quitApplication({78, std::nullopt, std::nullopt});
    menu::quitApplication({79, "", std::nullopt});
    // Stops the test here if an alert is missing, because the lines below index the list.
    ASSERT_EQ(alerts().shown.size(), 3u);
    EXPECT_EQ(alerts().shown[0].messageText, "“Editor” could not be quit.");
    EXPECT_EQ(alerts().shown[1].messageText, "“That application” could not be quit.");
    EXPECT_EQ(alerts().shown[2].messageText, "“That application” could not be quit.");
    // Each of the three refusals activates the application once.
    EXPECT_EQ(app().activateCalls, 3);
}
