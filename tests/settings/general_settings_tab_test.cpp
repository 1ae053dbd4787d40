/*
 * Drives the general settings tab against the simulated system and checks the rows that sections()
 * returns. The rows combine the preferences with the login item's status, window access, the
 * settings panels that exist and the updater's state. Tests set these sources, find rows by ID,
 * act through setChecked, step or press, and then look at the preference or the simulator for the
 * effect. Preference changes show at once, but a login status or window access changed beneath an
 * existing tab shows only after the activation notification.
 */
#include <gtest/gtest.h>

#include "model/preferences.h"
#include "platform/notification_center.h"
#include "platform/observation.h"
#include "platform/sim/sim_alert_presenter.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_pane_lookup.h"
#include "platform/sim/sim_software_update.h"
#include "platform/sim/sim_workspace.h"
#include "platform/text/base64.h"
#include "platform/ui/application.h"
#include "settings/general_settings_tab.h"
#include "shell/updater/qvrt_updater.h"
#include "support/info_keys.h"
#include "support/sim_test.h"

using model::Preferences;
using platform::LoginItems;
using platform::PlistValue;
using settings::GeneralSettingsTab;
using settings::SettingsRow;
using ID = SettingsRow::ID;
using Kind = SettingsRow::Kind;

namespace {

class GeneralSettingsTabTest : public SimTest {
protected:
    Preferences& prefs() { return Preferences::shared(); }
    platform::sim::SimLoginItems& loginItems() { return sim().get<platform::sim::SimLoginItems>(); }
    platform::sim::SimWorkspace& workspace() { return sim().get<platform::sim::SimWorkspace>(); }
    platform::sim::SimPaneLookup& panes() { return sim().get<platform::sim::SimPaneLookup>(); }
    // Both tests that use this call QVRTUpdater::make() first, so that there is an updater to
    // refer to.
    platform::sim::SimUpdater& updater() {
        return *sim().get<platform::sim::SimSoftwareUpdate>().updater();
    }
    // watchActivation() must run for activate() to reach the tab. The two updater tests build
    // their tab directly without it and never call activate().
    std::unique_ptr<GeneralSettingsTab> makeTab() {
        auto tab = std::make_unique<GeneralSettingsTab>();
        tab->watchActivation();
        return tab;
    }
    // Stands for the user coming back to the program. The tests read the rows straight afterwards
    // without running the queue, so the tab has to refresh before post() returns.
    static void activate() {
        platform::notificationCenter().post(platform::applicationDidBecomeActiveNotification);
    }
    static std::vector<ID> ids(const std::vector<SettingsRow>& rows) {
        std::vector<ID> result;
        for (const auto& row : rows)
            result.push_back(row.id);
        return result;
    }
    static bool has(const std::vector<SettingsRow>& rows, ID id) {
        return std::ranges::any_of(rows, [id](const SettingsRow& row) { return row.id == id; });
    }
    // The result refers into rows, so the vector must outlive it. Callers that pass a temporary
    // either use the row within the same expression or copy it. A missing row throws, which fails
    // the test at that point.
    static const SettingsRow& row(const std::vector<SettingsRow>& rows, ID id) {
        auto it = std::ranges::find(rows, id, &SettingsRow::id);
        if (it == rows.end())
            throw std::runtime_error("no such row");
        return *it;
    }
    // The rows between two ids, both left out.
    static std::vector<ID> between(const std::vector<SettingsRow>& rows, ID from, ID to) {
        auto all = ids(rows);
        auto begin = std::ranges::find(all, from);
        auto end = std::ranges::find(all, to);
        // A missing or misplaced divider gives an empty list. The expected lists in these tests
        // all hold something, so that shows up as a mismatch instead of passing unseen.
        if (begin == all.end() || end == all.end() || begin >= end)
            return {};
        return {begin + 1, end};
    }
    // Whether reading the tab's rows sees a change when act runs.
    template <class Act>
    bool redraws(GeneralSettingsTab& tab, Act act) {
        bool changed = false;
        // The first function reads the rows so that whatever they depend on is recorded, and the
        // second is called when any of that changes. The answer is returned right after act, so a
        // change reported on a later turn would not count.
        platform::withObservationTracking([&] { (void)tab.sections(); }, [&] { changed = true; });
        act();
        return changed;
    }
};

TEST_F(GeneralSettingsTabTest, TheAppleMenuNotesFollowTheThreeCheckboxes) {
    struct Case {
        const char* name;
        bool replaces, rainbow, statusItem;
        std::vector<ID> rows;
        std::string twoCheckboxEnding;
    };
    // These two strings are only endings, compared with ends_with, so the start of the note is not
    // pinned down here.
    const std::string sixColor =
        "With the six-color logo left on, the logo is itself the sign it is still running. Open "
        "Pomodeck Revela again from the application launcher to get back to these settings.";
    const std::string quit = "Open Pomodeck Revela again from the application launcher to get "
                             "back to these settings and to quit it.";
    // Only the logo on its own gets onlyLogoFootnote, placed right under its checkbox; the other
    // combinations get twoCheckboxFootnote further down. That note ends with sixColor when the
    // logo is on and with quit when it is off. The status item adds menuBarNote and its button.
    std::vector<Case> cases{
        {"only the six-colour logo",
         false,
         true,
         false,
         {ID::replacesAppleMenu, ID::drawsRainbowAppleLogo, ID::onlyLogoFootnote,
          ID::showsStatusItem},
         ""},
        {"the logo and the status item",
         false,
         true,
         true,
         {ID::replacesAppleMenu, ID::drawsRainbowAppleLogo, ID::showsStatusItem,
          ID::twoCheckboxFootnote, ID::menuBarNote, ID::openMenuBarSettings},
         sixColor},
        {"all three off",
         false,
         false,
         false,
         {ID::replacesAppleMenu, ID::drawsRainbowAppleLogo, ID::showsStatusItem,
          ID::twoCheckboxFootnote},
         quit},
        {"the takeover alone",
         true,
         false,
         false,
         {ID::replacesAppleMenu, ID::drawsRainbowAppleLogo, ID::showsStatusItem,
          ID::twoCheckboxFootnote},
         quit},
        {"all three on",
         true,
         true,
         true,
         {ID::replacesAppleMenu, ID::drawsRainbowAppleLogo, ID::showsStatusItem,
          ID::twoCheckboxFootnote, ID::menuBarNote, ID::openMenuBarSettings},
         sixColor},
    };
    // The cases with the status item expect openMenuBarSettings, a row that appears only when this
    // panel exists. Setting it before the tab is built means that no activation is needed.
    panes().panels = {"com.apple.ControlCenter-Settings.extension"};
    auto tab = makeTab();
    // One tab serves all the cases, so the loop also shows that the rows follow the preferences
    // without an activation.
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        prefs().setReplacesAppleMenu(test.replaces);
        prefs().setDrawsRainbowAppleLogo(test.rainbow);
        prefs().setShowsStatusItem(test.statusItem);
        auto rows = tab->sections();
        EXPECT_EQ(between(rows, ID::loginDivider, ID::appleMenuDivider), test.rows);
        if (!test.twoCheckboxEnding.empty()) {
            const auto& note = row(rows, ID::twoCheckboxFootnote);
            EXPECT_TRUE(note.text.text.ends_with(test.twoCheckboxEnding)) << note.text.text;
            EXPECT_EQ(note.leadingMargin, 22);
            EXPECT_FALSE(note.text.localizable);
        }
        EXPECT_EQ(row(rows, ID::replacesAppleMenu).isChecked, test.replaces);
        EXPECT_EQ(row(rows, ID::drawsRainbowAppleLogo).isChecked, test.rainbow);
        EXPECT_EQ(row(rows, ID::showsStatusItem).isChecked, test.statusItem);
    }
}

TEST_F(GeneralSettingsTabTest, TextsAreWordedForThisDesktop) {
    // Each setting brings out a note of the first batch. The logo alone gives onlyLogoFootnote, a
    // pending approval gives approvalWarning, and listing windows while trusted is false gives
    // accessibilityWarning.
    prefs().setDrawsRainbowAppleLogo(true);
    prefs().setReplacesAppleMenu(false);
    prefs().setShowsStatusItem(false);
    prefs().setShowsApplicationWindows(true);
    workspace().trusted = false;
    loginItems().setStatus(LoginItems::Status::requiresApproval);
    auto tab = makeTab();
    auto rows = tab->sections();
    std::vector<std::pair<ID, std::string>> texts{
        {ID::approvalWarning,
         "Pomodeck Revela is switched off in the desktop's startup applications settings, so it "
         "will not open at login until you switch it back on there."},
        {ID::onlyLogoFootnote,
         "This is all Pomodeck Revela is showing: clicking the logo opens your desktop's own "
         "menu. Open Pomodeck Revela from the application launcher to open these settings "
         "again."},
        {ID::folderLimitsFootnote,
         "There is no penalty for submenus as Pomodeck Revela does not create menus until you "
         "use them. A folder past the limit opens in the file manager instead of in a submenu."},
        {ID::recentItemsFootnote,
         "The desktop's recent-files history must be on for this list to work."},
        {ID::applicationWindowsFootnote,
         "Each application in the Running Applications menu gets a submenu listing the windows "
         "it has open. Choosing one brings that window to the front, restoring it first if it is "
         "minimized."},
        {ID::accessibilityWarning,
         "This desktop does not publish its window list, so no windows are listed."},
    };
    // english() gives the finished wording, whereas text.text can still be a pattern with a
    // placeholder, as in the stepper for items per folder.
    for (const auto& [id, text] : texts)
        EXPECT_EQ(row(rows, id).text.english(), text);
    EXPECT_EQ(row(rows, ID::replacesAppleMenu).tooltip->text,
              "Selecting this checkbox opens Pomodeck Revela when you click on the Apple menu "
              "title. Your desktop's shortcut for its own menu still opens it (for now).");

    // Now the other notes are needed: openAtLoginFootnote takes the place of approvalWarning, and
    // the status item brings menuBarNote. Without activate() the tab would keep the old login
    // status and row() would throw for the footnote.
    loginItems().setStatus(LoginItems::Status::enabled);
    prefs().setShowsStatusItem(true);
    activate();
    rows = tab->sections();
    EXPECT_EQ(row(rows, ID::openAtLoginFootnote).text.text,
              "If you do not select this checkbox, you\u2019ll get your desktop's own menu every "
              "login until you manually open Pomodeck Revela yourself. ");
    EXPECT_EQ(row(rows, ID::menuBarNote).text.text,
              "The icon shows in the panel\u2019s system tray (its notification area), which your "
              "desktop manages separately: hiding it there doesn\u2019t turn off this checkbox. "
              "If the icon isn\u2019t in the panel, make sure the panel has a system tray; some "
              "desktops need an extension or a panel item for one.\n\nTo return to these "
              "settings, reopen Pomodeck Revela from the application launcher.");
    EXPECT_EQ(row(rows, ID::prescanFootnote).text.text,
              "You can name a file so that it carries its own shortcut (\u201CExample-*[cmd+opt+E]*"
              "\u201D opens Example with Alt+Super+E: cmd stands for the Super key, opt for Alt) "
              "and Pomodeck Revela finds those names as it lists each folder, which is to say the "
              "first time you open the submenu holding one. Pre-scanning goes looking at launch "
              "instead, so a shortcut buried a few folders down works before you have been there. "
              "It costs a folder scan every time the app starts, which is why it is off.");
}

TEST_F(GeneralSettingsTabTest, TheLoginItemShowsTheSystemsStateAndIsReadAgainOnActivation) {
    struct Case {
        LoginItems::Status status;
        bool checked;
        std::vector<ID> notes;
    };
    // With the panel present, the approval case must show its button, and the other cases prove
    // that the button belongs to that status alone.
    panes().panels = {"com.apple.LoginItems-Settings.extension"};
    std::vector<Case> cases{
        {LoginItems::Status::enabled, true, {ID::openAtLoginFootnote}},
        {LoginItems::Status::requiresApproval,
         false,
         {ID::approvalWarning, ID::openLoginItemsSettings}},
        {LoginItems::Status::notRegistered, false, {ID::openAtLoginFootnote}},
        {LoginItems::Status::notFound, false, {ID::openAtLoginFootnote}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(static_cast<int>(test.status));
        loginItems().setStatus(test.status);
        // A new tab reads the login status as it is built, so each case sees its own status
        // without an activation.
        auto tab = makeTab();
        auto rows = tab->sections();
        EXPECT_EQ(rows.front().id, ID::openAtLogin);
        EXPECT_EQ(rows.front().isChecked, test.checked);
        EXPECT_EQ(between(rows, ID::openAtLogin, ID::loginDivider), test.notes);
    }

    // The user approves in the desktop's settings; the tab sees it when the program comes back.
    loginItems().setStatus(LoginItems::Status::requiresApproval);
    auto tab = makeTab();
    loginItems().setStatus(LoginItems::Status::enabled);
    // The tab still holds the status it read when it was built, so the approval is not visible
    // yet.
    EXPECT_FALSE(tab->isOpenAtLogin());
    EXPECT_TRUE(redraws(*tab, activate));
    EXPECT_TRUE(tab->isOpenAtLogin());
    EXPECT_TRUE(has(tab->sections(), ID::openAtLoginFootnote));
    // An activation that changes nothing redraws nothing.
    EXPECT_FALSE(redraws(*tab, activate));
}

TEST_F(GeneralSettingsTabTest, ChangingTheLoginItemShowsTheStateAfterwardsAndFailuresInAnAlert) {
    auto tab = makeTab();
    auto& alerts = sim().get<platform::sim::SimAlertPresenter>();

    // Waiting for approval is no failure.
    loginItems().statusAfterRegister = LoginItems::Status::requiresApproval;
    // Ticking the box registers the login item, but the tab then shows the status it reads back,
    // not the value asked for. Here that is requiresApproval, so the box stays clear and no
    // failure is reported.
    tab->setChecked(ID::openAtLogin, true);
    EXPECT_FALSE(tab->isOpenAtLogin());
    EXPECT_EQ(tab->loginItem(), bridges::LoginItem::State::requiresApproval);
    EXPECT_FALSE(tab->isShowingLoginItemFailure());

    // Back to unregistered, so that the next attempt starts afresh. registerFailure is not cleared
    // afterwards, which is why the later attempt fails too.
    loginItems().setStatus(LoginItems::Status::notRegistered);
    loginItems().registerFailure = platform::Failure{"Domain", 5, "The folder is read-only."};
    tab->setOpenAtLogin(true);
    EXPECT_FALSE(tab->isOpenAtLogin());
    ASSERT_TRUE(tab->isShowingLoginItemFailure());
    // The text is the failure's message with its code appended; the domain is left out.
    EXPECT_EQ(tab->loginItemFailure(), "The folder is read-only. (error 5)");
    // Passing true keeps the failure pending. It is cleared by presentLoginItemFailure() below.
    tab->dismissLoginItemFailure(true);
    EXPECT_TRUE(tab->isShowingLoginItemFailure());
    tab->presentLoginItemFailure();
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0], (platform::Alert{"\u201COpen at login\u201D could not be changed.",
                                                "The folder is read-only. (error 5)",
                                                {"OK"}}));
    // Showing the alert used up the failure, so the next call to presentLoginItemFailure() finds
    // nothing to show and the count stays at 1.
    EXPECT_FALSE(tab->isShowingLoginItemFailure());
    tab->presentLoginItemFailure();
    EXPECT_EQ(alerts.shown.size(), 1u);

    // A second failure shows the alert again.
    tab->setOpenAtLogin(true);
    tab->presentLoginItemFailure();
    EXPECT_EQ(alerts.shown.size(), 2u);

    // Turning off what is not registered calls nothing and reports nothing.
    tab->setOpenAtLogin(false);
    EXPECT_EQ(loginItems().unregisterCalls, 0);
    EXPECT_FALSE(tab->isShowingLoginItemFailure());
}

TEST_F(GeneralSettingsTabTest, SteppersStayInTheirRangesAndShowStoredValuesAsTheyAre) {
    // direction gives only the sign of a step. Its size belongs to the row: 50 for items per
    // folder, 5 for recent items and 1 for levels of folders.
    struct Case {
        const char* name;
        ID id;
        std::int64_t stored;
        int direction;
        std::int64_t after;
    };
    // A step is limited only at the end it moves towards. From 2000 down, 1950 would still be
    // above the top, so the value lands on 1000; from 2000 up it stays at 2000 and is not pulled
    // back. From 3 up it becomes 3 + 5 = 8, with no rounding to a multiple of five.
    std::vector<Case> cases{
        {"items per folder up from the top", ID::maximumItemsPerFolder, 1000, 1, 1000},
        {"items per folder down from the bottom", ID::maximumItemsPerFolder, 50, -1, 50},
        {"items per folder by fifty", ID::maximumItemsPerFolder, 250, 1, 300},
        {"recent items by five", ID::recentItemsLimit, 5, 1, 10},
        {"recent items up from the top", ID::recentItemsLimit, 50, 1, 50},
        {"levels of folders", ID::maximumScanDepth, 20, -1, 19},
        {"prescan up from the top", ID::hotkeyPrescanDepth, 5, 1, 5},
        {"a value stored above the range steps down into it", ID::maximumItemsPerFolder, 2000, -1,
         1000},
        {"a value stored above the range does not step up", ID::maximumItemsPerFolder, 2000, 1,
         2000},
        {"a value stored below the range steps up into it", ID::recentItemsLimit, 3, 1, 8},
    };
    auto tab = makeTab();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Finds the preference behind the row. Every ID without its own branch ends up at
        // hotkeyPrescanDepth, so a case for another stepper needs a branch here, or it would store
        // and check the wrong number.
        auto number = *std::optional<Preferences::Number>([&] {
            switch (test.id) {
            case ID::maximumItemsPerFolder:
                return Preferences::Number::maximumItemsPerFolder;
            case ID::recentItemsLimit:
                return Preferences::Number::recentItemsLimit;
            case ID::maximumScanDepth:
                return Preferences::Number::maximumScanDepth;
            default:
                return Preferences::Number::hotkeyPrescanDepth;
            }
        }());
        prefs().setNumber(number, test.stored);
        // A stored value outside the range is shown unchanged, such as 2000 where the top is 1000.
        // Reading the rows must not correct it; only step() may write.
        EXPECT_EQ(row(tab->sections(), test.id).stepperValue, test.stored);
        tab->step(test.id, test.direction);
        EXPECT_EQ(prefs().number(number), test.after);
    }
    prefs().setMaximumItemsPerFolder(2000);
    auto stepper = row(tab->sections(), ID::maximumItemsPerFolder);
    EXPECT_EQ(stepper.text.english(), "At most 2000 items per folder");
    // The pattern keeps its placeholder here, and english() fills in the value.
    EXPECT_EQ(stepper.text.text, "At most %lld items per folder");
    // Above the top only the way down is offered. At 5, the bottom for recent items, the way down
    // is closed instead.
    EXPECT_FALSE(stepper.canIncrement);
    EXPECT_TRUE(stepper.canDecrement);
    prefs().setRecentItemsLimit(5);
    EXPECT_FALSE(row(tab->sections(), ID::recentItemsLimit).canDecrement);
    EXPECT_EQ(row(tab->sections(), ID::recentItemsLimit).text.english(), "Show 5 recent items");
}

TEST_F(GeneralSettingsTabTest, ThePrescanTitleSaysWhatTheDepthDoes) {
    // Depth 0 has a sentence of its own, because nothing is searched then; other depths put their
    // number into the second sentence.
    EXPECT_EQ(GeneralSettingsTab::prescanStepperTitle(0),
              "Do not search for shortcuts in file names at launch");
    EXPECT_EQ(GeneralSettingsTab::prescanStepperTitle(1),
              "Search 1 level(s) of folders for shortcuts in file names");
    auto tab = makeTab();
    prefs().setHotkeyPrescanDepth(3);
    auto stepper = row(tab->sections(), ID::hotkeyPrescanDepth);
    // The number is already part of text here, unlike the stepper for items per folder, whose text
    // keeps %lld.
    EXPECT_FALSE(stepper.text.localizable);
    EXPECT_EQ(stepper.text.text, "Search 3 level(s) of folders for shortcuts in file names");
}

TEST_F(GeneralSettingsTabTest, TheWindowsWarningFollowsThePreferenceAndTheTrust) {
    workspace().trusted = false;
    auto tab = makeTab();
    // The warning needs both the preference on and trusted false. While windows are not to be
    // listed, the lack of access is not mentioned.
    prefs().setShowsApplicationWindows(false);
    EXPECT_FALSE(has(tab->sections(), ID::accessibilityWarning));
    tab->setChecked(ID::showsApplicationWindows, true);
    EXPECT_TRUE(prefs().showsApplicationWindows());
    auto rows = tab->sections();
    EXPECT_EQ(row(rows, ID::accessibilityWarning).kind, Kind::warning);
    // No desktop here has a panel that grants it, so its button is hidden.
    EXPECT_FALSE(has(rows, ID::openAccessibilitySettings));
    // The same tab picks up the new panel after an activation, so the button appears without
    // building another tab.
    panes().panels.insert("com.apple.preference.security?Privacy_Accessibility");
    activate();
    EXPECT_TRUE(has(tab->sections(), ID::openAccessibilitySettings));

    workspace().trusted = true;
    // Access is read again only on activation, so the warning stays until the next one even though
    // trusted is already true.
    EXPECT_TRUE(has(tab->sections(), ID::accessibilityWarning));
    activate();
    EXPECT_FALSE(has(tab->sections(), ID::accessibilityWarning));
}

TEST_F(GeneralSettingsTabTest, ButtonsWithoutAPanelHideAndTheirNotesStay) {
    prefs().setShowsStatusItem(true);
    loginItems().setStatus(LoginItems::Status::requiresApproval);
    // No panel has been set up at this point, so each of the two notes must appear without its
    // button. The notes depend on the status item and the login status, not on the panels.
    auto tab = makeTab();
    auto rows = tab->sections();
    EXPECT_TRUE(has(rows, ID::approvalWarning));
    EXPECT_FALSE(has(rows, ID::openLoginItemsSettings));
    EXPECT_TRUE(has(rows, ID::menuBarNote));
    EXPECT_FALSE(has(rows, ID::openMenuBarSettings));

    panes().panels = {"com.apple.LoginItems-Settings.extension",
                      "com.apple.ControlCenter-Settings.extension"};
    activate();
    rows = tab->sections();
    EXPECT_EQ(row(rows, ID::openLoginItemsSettings).text.text,
              "Open Startup Applications Settings");
    EXPECT_EQ(row(rows, ID::openMenuBarSettings).text.text, "Open Menu Bar Settings");
    tab->press(ID::openLoginItemsSettings);
    tab->press(ID::openMenuBarSettings);
    // opened keeps the addresses in the order of the presses, so index 0 belongs to the login
    // items. Each address is the scheme followed by the name of the panel that was found.
    ASSERT_EQ(workspace().opened.size(), 2u);
    EXPECT_EQ(workspace().opened[0].string(),
              "x-apple.systempreferences:com.apple.LoginItems-Settings.extension");
    EXPECT_EQ(workspace().opened[1].string(),
              "x-apple.systempreferences:com.apple.ControlCenter-Settings.extension");
}

TEST_F(GeneralSettingsTabTest, RowsFollowPreferencesChangedElsewhere) {
    auto tab = makeTab();
    // Set to true first, so that the write of false below is a real change whatever the default
    // is. That write bypasses the tab, which shows that the rows themselves observe the
    // preference.
    prefs().setShowIcons(true);
    EXPECT_TRUE(redraws(*tab, [&] { prefs().setShowIcons(false); }));
    EXPECT_FALSE(row(tab->sections(), ID::showIcons).isChecked);
    // Negating the current value makes this a change for either default. The row is then compared
    // with the preference, so both have to move together.
    tab->setChecked(ID::sortFoldersFirst, !prefs().sortFoldersFirst());
    EXPECT_EQ(row(tab->sections(), ID::sortFoldersFirst).isChecked, prefs().sortFoldersFirst());
    tab->setChecked(ID::showHiddenFiles, true);
    EXPECT_TRUE(prefs().showHiddenFiles());
}

// Made by the encoder, so it is well-formed base64 of 32 bytes. Each case of the next test carries
// it, which leaves the feed address as the only key that varies.
const std::string signingKey = platform::base64::encode(std::vector<std::uint8_t>(32, 7));

TEST_F(GeneralSettingsTabTest, TheUpdateSectionShowsOneStatusLine) {
    using platform::WallTime;
    struct Case {
        const char* name;
        bool feed;
        std::optional<platform::Failure> startFailure;
        bool checked;
        std::optional<Kind> status;
        std::string text;
    };
    // A problem outranks the date: the first two cases have been checked before, yet they show
    // only the warning. With no problem and no earlier check there is no status row at all.
    std::vector<Case> cases{
        {"no feed, even after a check", false, std::nullopt, true, Kind::warning,
         std::string(shell::noFeedURLProblem)},
        {"a failed start", true, platform::Failure{"Domain", 1, "The feed is broken."}, true,
         Kind::warning, "The feed is broken."},
        {"sound and never checked", true, std::nullopt, false, std::nullopt, ""},
        {"sound and checked", true, std::nullopt, true, Kind::footnote, "Last checked "},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        PlistValue::Dictionary keys{{"RevelaUpdateSigningKey", PlistValue::string(signingKey)}};
        if (test.feed)
            keys["RevelaUpdateFeedURL"] = PlistValue::string("https://example.org/feed.xml");
        // The order of the set-up matters. The keys and the initial check date are in place before
        // make(), and startFailure is set between make() and start(), because it lives on the
        // updater and must be there when start() runs.
        InfoKeys info(keys);
        auto& software = sim().get<platform::sim::SimSoftwareUpdate>();
        software.initialLastCheckDate =
            test.checked ? std::optional<WallTime>(WallTime{} + std::chrono::hours(438000))
                         : std::nullopt;
        auto wrapper = shell::QVRTUpdater::make();
        updater().startFailure = test.startFailure;
        wrapper->start();
        GeneralSettingsTab tab(prefs(), *wrapper);
        auto rows = tab.sections();
        // The update section comes last: its divider, the status line if there is one, and two
        // more rows. The divider is therefore fourth from the end with a status and third without.
        EXPECT_EQ(rows[rows.size() - (test.status ? 4 : 3)].id, ID::updatesDivider);
        auto status = std::ranges::find(rows, ID::updateStatus, &SettingsRow::id);
        // A mismatch ends the test here, so status is not dereferenced below when the row is
        // absent.
        ASSERT_EQ(status != rows.end(), test.status.has_value());
        if (!test.status)
            continue;
        EXPECT_EQ(status->kind, *test.status);
        EXPECT_TRUE(status->text.text.starts_with(test.text)) << status->text.text;
        // A warning is held to three lines, while the date has no limit.
        EXPECT_EQ(status->lineLimit,
                  test.status == Kind::warning ? std::optional<int>(3) : std::nullopt);
        if (test.status == Kind::footnote) {
            // The table gives only the opening words for the date, so the full text is compared
            // here. The check date can be dereferenced because the footnote case set one.
            EXPECT_EQ(status->text.text, shell::lastCheckedText(*wrapper->lastCheckDate()));
        }
    }
}

TEST_F(GeneralSettingsTabTest, TheUpdateControlsGoThroughTheWrapper) {
    auto wrapper = shell::QVRTUpdater::make();
    GeneralSettingsTab tab(prefs(), *wrapper);
    EXPECT_FALSE(row(tab.sections(), ID::checkForUpdates).isEnabled);
    // The updater cannot check yet, so pressing the disabled button must do nothing. The count of
    // 0 shows that the press itself is refused, not just drawn as disabled.
    tab.press(ID::checkForUpdates);
    EXPECT_EQ(updater().checkCalls, 0);
    // The change starts in the updater and must reach the rows through the wrapper. This tab does
    // not watch for activation, so nothing else could cause the redraw.
    EXPECT_TRUE(redraws(tab, [&] { updater().frameworkSetCanCheck(true); }));
    EXPECT_TRUE(row(tab.sections(), ID::checkForUpdates).isEnabled);
    EXPECT_EQ(row(tab.sections(), ID::checkForUpdates).text.text, "Check for Updates\u2026");
    tab.press(ID::checkForUpdates);
    EXPECT_EQ(updater().checkCalls, 1);

    tab.setChecked(ID::checksAutomatically, true);
    tab.setChecked(ID::checksAutomatically, false);
    // Both writes arrive at the updater in order, so the tab passes on each change, and the row
    // then shows the last one.
    EXPECT_EQ(updater().automaticWrites, (std::vector<bool>{true, false}));
    EXPECT_FALSE(row(tab.sections(), ID::checksAutomatically).isChecked);
}

} // namespace
