#include "settings/general_settings_tab.h"

#include <algorithm>

#include "model/preferences.h"
#include "platform/desktop/pane_lookup.h"
#include "platform/desktop/workspace.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "settings/updates_section.h"
#include "shell/updater/qvrt_updater.h"
#include "system/application_windows.h"

namespace settings {

using bridges::LoginItem;
using model::Preferences;
using ID = SettingsRow::ID;
using Kind = SettingsRow::Kind;

namespace {

// Covers the checkboxes whose value is a flag in the preferences. The open-at-login and
// automatic-check boxes give none here, because setChecked sends them elsewhere before it asks.
std::optional<Preferences::Flag> flagOf(ID id) {
    switch (id) {
    case ID::replacesAppleMenu:
        return Preferences::Flag::replacesAppleMenu;
    case ID::drawsRainbowAppleLogo:
        return Preferences::Flag::drawsRainbowAppleLogo;
    case ID::showsStatusItem:
        return Preferences::Flag::showsStatusItem;
    case ID::showIcons:
        return Preferences::Flag::showIcons;
    case ID::sortFoldersFirst:
        return Preferences::Flag::sortFoldersFirst;
    case ID::showHiddenFiles:
        return Preferences::Flag::showHiddenFiles;
    case ID::showsApplicationWindows:
        return Preferences::Flag::showsApplicationWindows;
    default:
        return std::nullopt;
    }
}

// Has to name the same IDs as stepperRange: step() does nothing for an ID that is missing from
// either of the two.
std::optional<Preferences::Number> numberOf(ID id) {
    switch (id) {
    case ID::maximumScanDepth:
        return Preferences::Number::maximumScanDepth;
    case ID::maximumItemsPerFolder:
        return Preferences::Number::maximumItemsPerFolder;
    case ID::hotkeyPrescanDepth:
        return Preferences::Number::hotkeyPrescanDepth;
    case ID::recentItemsLimit:
        return Preferences::Number::recentItemsLimit;
    default:
        return std::nullopt;
    }
}

std::optional<std::string> identifierOf(std::string_view url) {
    if (auto parsed = platform::Url::parse(url))
        return platform::settingsPaneIdentifier(*parsed);
    return std::nullopt;
}

// False when the address does not parse or gives no pane identifier; the lookup is asked only when
// there is an identifier.
bool hasPanelFor(std::string_view url) {
    auto identifier = identifierOf(url);
    return identifier && platform::paneLookup().hasPanel(*identifier);
}

SettingsRow note(ID id, Kind kind, SettingsText text, double margin) {
    SettingsRow row{id, kind, std::move(text)};
    row.leadingMargin = margin;
    return row;
}

SettingsRow button(ID id, std::string title) {
    return {id, Kind::button, SettingsText::localized(std::move(title))};
}

SettingsRow divider(ID id) {
    return {id, Kind::divider, {}};
}

} // namespace

GeneralSettingsTab::GeneralSettingsTab()
    : GeneralSettingsTab(Preferences::shared(), shell::QVRTUpdater::shared()) {}

// Keeps pointers to both objects, so they must outlive the tab. The login state and the trust are
// read directly here, which gives the accessors real values before the first refresh.
GeneralSettingsTab::GeneralSettingsTab(Preferences& preferences, shell::QVRTUpdater& updater)
    : preferences_(&preferences), updater_(&updater), loginItem_(LoginItem::state()),
      isAccessibilityTrusted_(platform::workspace().isAccessibilityTrusted()) {
    refreshPanels();
}

// Notes the read under the property that refreshLoginItem later reports as changed. Code that
// builds rows has to come through here and not read the member, or that read goes unrecorded. The
// trust and failure accessors follow the same pattern.
LoginItem::State GeneralSettingsTab::loginItem() const {
    registrar_.access(loginItemProperty);
    return loginItem_;
}

bool GeneralSettingsTab::isAccessibilityTrusted() const {
    registrar_.access(trustProperty);
    return isAccessibilityTrusted_;
}

const std::optional<std::string>& GeneralSettingsTab::loginItemFailure() const {
    registrar_.access(failureProperty);
    return loginItemFailure_;
}

void GeneralSettingsTab::refreshLoginItem() {
    auto state = LoginItem::state();
    if (state == loginItem_)
        return;
    // The new state is stored before the report, so that whoever reacts to the report reads the
    // new value. An unchanged state has already returned above, without a report.
    loginItem_ = state;
    registrar_.changed(loginItemProperty);
}

void GeneralSettingsTab::refreshTrust() {
    bool trusted = platform::workspace().isAccessibilityTrusted();
    if (trusted == isAccessibilityTrusted_)
        return;
    isAccessibilityTrusted_ = trusted;
    registrar_.changed(trustProperty);
}

void GeneralSettingsTab::refreshPanels() {
    // The values are given by position, so their order must match the members of Panels. The three
    // are compared and reported as one: a single pane appearing or going away is enough to report
    // the whole set.
    Panels panels{
        platform::paneLookup().hasPanel(LoginItem::settingsPaneIdentifier),
        hasPanelFor(menuBarSettingsURL),
        hasPanelFor(bridges::accessibilitySettingsURL),
    };
    if (panels == panels_)
        return;
    panels_ = panels;
    registrar_.changed(panelsProperty);
}

// Only the enabled state counts as on. An item that still requires approval therefore shows an
// unchecked box, together with the warning from openAtLoginSection.
bool GeneralSettingsTab::isOpenAtLogin() const {
    return loginItem() == LoginItem::State::enabled;
}

void GeneralSettingsTab::setOpenAtLogin(bool value) {
    auto outcome = value ? LoginItem::registerItem() : LoginItem::unregisterItem();
    // A failure is kept as ready text, with the error code after the description, until
    // dismissLoginItemFailure clears it.
    if (const auto* failure = std::get_if<LoginItem::Failure>(&outcome)) {
        loginItemFailure_ =
            failure->localizedDescription + " (error " + std::to_string(failure->code) + ")";
        registrar_.changed(failureProperty);
    }
    // Runs after a failure too: the checkbox follows the state the system reports, not the value
    // that was asked for.
    refreshLoginItem();
}

void GeneralSettingsTab::openLoginItemsSettings() {
    LoginItem::openSystemSettingsLoginItems();
}

void GeneralSettingsTab::openMenuBarSettings() {
    if (auto url = platform::Url::parse(menuBarSettingsURL))
        platform::workspace().openURL(*url);
}

// Zero has a sentence of its own because it turns the search off; a depth of 2 gives "Search 2
// level(s) of folders for shortcuts in file names".
std::string GeneralSettingsTab::prescanStepperTitle(std::int64_t depth) {
    if (depth == 0)
        return "Do not search for shortcuts in file names at launch";
    return "Search " + std::to_string(depth) + " level(s) of folders for shortcuts in file names";
}

// May be called repeatedly, since an existing observation is kept and no second one is made. The
// callback captures this, so the tab must stay at its address for as long as the observation is
// live.
void GeneralSettingsTab::watchActivation() {
    if (activation_)
        return;
    activation_ = platform::notificationCenter().observe(
        platform::applicationDidBecomeActiveNotification, [this] {
            // The user may have changed any of the three in the desktop's settings while another
            // application was active.
            refreshLoginItem();
            refreshTrust();
            refreshPanels();
        });
}

// Takes the new showing state of the alert. Only false clears the failure; true is ignored,
// because an alert appears through a stored failure and not through this call.
void GeneralSettingsTab::dismissLoginItemFailure(bool showing) {
    if (showing || !loginItemFailure_)
        return;
    loginItemFailure_.reset();
    registrar_.changed(failureProperty);
}

platform::Alert GeneralSettingsTab::loginItemFailureAlert() const {
    return {
        "\u201COpen at login\u201D could not be changed.", loginItemFailure().value_or(""), {"OK"}};
}

void GeneralSettingsTab::presentLoginItemFailure() {
    if (!isShowingLoginItemFailure())
        return;
    // The alert takes its text from the stored failure, so the failure is cleared only after
    // runModal has returned.
    platform::System::current().get<platform::AlertPresenter>().runModal(loginItemFailureAlert());
    dismissLoginItemFailure(false);
}

// Minimum, maximum and step of a stepper row, and none for other rows. Each maximum lies a whole
// number of steps above its minimum: 50 to 1000 by 50 gives 20 values, 5 to 50 by 5 gives 10.
std::optional<GeneralSettingsTab::StepperRange> GeneralSettingsTab::stepperRange(ID id) {
    switch (id) {
    case ID::maximumScanDepth:
        return StepperRange{0, 20, 1};
    case ID::maximumItemsPerFolder:
        return StepperRange{50, 1000, 50};
    case ID::hotkeyPrescanDepth:
        return StepperRange{0, 5, 1};
    case ID::recentItemsLimit:
        return StepperRange{5, 50, 5};
    default:
        return std::nullopt;
    }
}

SettingsRow GeneralSettingsTab::checkbox(ID id, std::string title, bool value) const {
    SettingsRow row{id, Kind::checkbox, SettingsText::localized(std::move(title))};
    row.isChecked = value;
    return row;
}

SettingsRow GeneralSettingsTab::stepper(ID id, SettingsText title, std::int64_t value) const {
    // The range is used without a check, so this may only be called with an ID that stepperRange
    // knows.
    auto range = *stepperRange(id);
    SettingsRow row{id, Kind::stepper, std::move(title)};
    row.stepperValue = value;
    // At a limit just one direction is off: 1000 items per folder can only go down, 50 only up. A
    // stored value beyond the maximum can likewise only go down.
    row.canIncrement = value < range.maximum;
    row.canDecrement = value > range.minimum;
    return row;
}

std::vector<SettingsRow> GeneralSettingsTab::sections() const {
    // The sections read panels_ directly, so the read is noted once here for all of them, even
    // when no row that depends on a pane is added.
    registrar_.access(panelsProperty);
    std::vector<SettingsRow> rows;
    openAtLoginSection(rows);
    rows.push_back(divider(ID::loginDivider));
    appleMenuSection(rows);
    rows.push_back(divider(ID::appleMenuDivider));
    listOptionsSection(rows);
    folderLimitsSection(rows);
    rows.push_back(divider(ID::listDivider));
    recentItemsSection(rows);
    rows.push_back(divider(ID::recentItemsDivider));
    applicationWindowsSection(rows);
    auto updates = UpdatesSection{updater_}.rows();
    rows.insert(rows.end(), updates.begin(), updates.end());
    return rows;
}

void GeneralSettingsTab::openAtLoginSection(std::vector<SettingsRow>& rows) const {
    const double margin = SettingsRow::checkboxNoteMargin;
    rows.push_back(checkbox(ID::openAtLogin, "Open at login", isOpenAtLogin()));
    // The warning takes the place of the usual footnote. Its button is added only if the desktop
    // has the pane, as it would otherwise lead nowhere; the other two settings buttons follow the
    // same rule.
    if (loginItem() == LoginItem::State::requiresApproval) {
        rows.push_back(note(
            ID::approvalWarning, Kind::warning,
            SettingsText::plain("Pomodeck Revela is switched off in the desktop's startup "
                                "applications settings, so it will not open at login until you "
                                "switch it back on there."),
            margin));
        if (panels_.loginItems)
            rows.push_back(
                button(ID::openLoginItemsSettings, "Open Startup Applications Settings"));
    } else {
        rows.push_back(note(
            ID::openAtLoginFootnote, Kind::footnote,
            SettingsText::plain("If you do not select this checkbox, you\u2019ll get your "
                                "desktop's own menu every login until you manually open Pomodeck "
                                "Revela yourself. "),
            margin));
    }
}

void GeneralSettingsTab::appleMenuSection(std::vector<SettingsRow>& rows) const {
    const auto& prefs = *preferences_;
    const double margin = SettingsRow::checkboxNoteMargin;
    auto takeover = checkbox(ID::replacesAppleMenu, "Use Pomodeck Revela as the Apple menu",
                             prefs.replacesAppleMenu());
    takeover.tooltip = SettingsText::plain(
        "Selecting this checkbox opens Pomodeck Revela when you click on the Apple menu title. "
        "Your desktop's shortcut for its own menu still opens it (for now).");
    rows.push_back(takeover);
    rows.push_back(checkbox(ID::drawsRainbowAppleLogo, "Paint the Apple menu in six colors",
                            prefs.drawsRainbowAppleLogo()));
    bool onlyLogo = prefs.showsOnlyRainbowLogo();
    if (onlyLogo)
        rows.push_back(note(
            ID::onlyLogoFootnote, Kind::footnote,
            SettingsText::plain("This is all Pomodeck Revela is showing: clicking the logo opens "
                                "your desktop's own menu. Open Pomodeck Revela from the "
                                "application launcher to open these settings again."),
            margin));
    rows.push_back(
        checkbox(ID::showsStatusItem, "Show the menu bar icon", prefs.showsStatusItem()));
    if (!onlyLogo) {
        std::string text = "Deselecting both \u201CUse Pomodeck Revela as the Apple menu\u201D and "
                           "\u201CShow the menu bar icon\u201D takes away every way into Pomodeck "
                           "Revela from the menu bar. ";
        text += prefs.drawsRainbowAppleLogo()
                    ? "With the six-color logo left on, the logo is itself the sign it is still "
                      "running. Open Pomodeck Revela again from the application launcher to get "
                      "back to these settings."
                    : "Open Pomodeck Revela again from the application launcher to get back to "
                      "these settings and to quit it.";
        rows.push_back(note(ID::twoCheckboxFootnote, Kind::footnote,
                            SettingsText::plain(std::move(text)), margin));
    }
    if (prefs.showsStatusItem()) {
        rows.push_back(note(
            ID::menuBarNote, Kind::footnote,
            SettingsText::plain("The icon shows in the panel\u2019s system tray (its notification "
                                "area), which your desktop manages separately: hiding it there "
                                "doesn\u2019t turn off this checkbox. If the icon isn\u2019t in "
                                "the panel, make sure the panel has a system tray; some desktops "
                                "need an extension or a panel item for one.\n\nTo return to "
                                "these settings, reopen Pomodeck Revela from the application "
                                "launcher."),
            margin));
        if (panels_.menuBar)
            rows.push_back(button(ID::openMenuBarSettings, "Open Menu Bar Settings"));
    }
}

void GeneralSettingsTab::listOptionsSection(std::vector<SettingsRow>& rows) const {
    const auto& prefs = *preferences_;
    rows.push_back(checkbox(ID::showIcons, "Show icons", prefs.showIcons()));
    rows.push_back(
        checkbox(ID::sortFoldersFirst, "List folders before files", prefs.sortFoldersFirst()));
    rows.push_back(checkbox(ID::showHiddenFiles, "Show hidden files", prefs.showHiddenFiles()));
}

void GeneralSettingsTab::folderLimitsSection(std::vector<SettingsRow>& rows) const {
    const auto& prefs = *preferences_;
    auto depth = prefs.maximumScanDepth();
    rows.push_back(stepper(ID::maximumScanDepth,
                           SettingsText::localized("Show %lld level(s) of folders", depth), depth));
    auto perFolder = prefs.maximumItemsPerFolder();
    rows.push_back(stepper(ID::maximumItemsPerFolder,
                           SettingsText::localized("At most %lld items per folder", perFolder),
                           perFolder));
    rows.push_back(note(
        ID::folderLimitsFootnote, Kind::footnote,
        SettingsText::plain("There is no penalty for submenus as Pomodeck Revela does not create "
                            "menus until you use them. A folder past the limit opens in the file "
                            "manager instead of in a submenu."),
        0));
    auto prescan = prefs.hotkeyPrescanDepth();
    rows.push_back(stepper(ID::hotkeyPrescanDepth,
                           SettingsText::plain(prescanStepperTitle(prescan)), prescan));
    rows.push_back(note(
        ID::prescanFootnote, Kind::footnote,
        SettingsText::plain(
            "You can name a file so that it carries its own shortcut (\u201CExample-*[cmd+opt+E]*"
            "\u201D opens Example with Alt+Super+E: cmd stands for the Super key, opt for Alt) and "
            "Pomodeck Revela finds those names as it "
            "lists each folder, which is to say the first time you open the submenu holding one. "
            "Pre-scanning goes looking at launch instead, so a shortcut buried a few folders down "
            "works before you have been there. It costs a folder scan every time the app starts, "
            "which is why it is off."),
        0));
}

void GeneralSettingsTab::recentItemsSection(std::vector<SettingsRow>& rows) const {
    auto recent = preferences_->recentItemsLimit();
    rows.push_back(stepper(ID::recentItemsLimit,
                           SettingsText::localized("Show %lld recent items", recent), recent));
    rows.push_back(note(ID::recentItemsFootnote, Kind::footnote,
                        SettingsText::localized(
                            "The desktop's recent-files history must be on for this list to work."),
                        0));
}

void GeneralSettingsTab::applicationWindowsSection(std::vector<SettingsRow>& rows) const {
    const auto& prefs = *preferences_;
    const double margin = SettingsRow::checkboxNoteMargin;
    rows.push_back(checkbox(ID::showsApplicationWindows,
                            "Show each application\u2019s open windows",
                            prefs.showsApplicationWindows()));
    rows.push_back(note(
        ID::applicationWindowsFootnote, Kind::footnote,
        SettingsText::plain("Each application in the Running Applications menu gets a submenu "
                            "listing the windows it has open. Choosing one brings that window to "
                            "the front, restoring it first if it is minimized."),
        margin));
    // The trust is asked for only while the checkbox is on, so with it off the read is not noted
    // with the registrar either.
    if (prefs.showsApplicationWindows() && !isAccessibilityTrusted()) {
        rows.push_back(note(ID::accessibilityWarning, Kind::warning,
                            SettingsText::plain("This desktop does not publish its window list, "
                                                "so no windows are listed."),
                            margin));
        if (panels_.accessibility)
            rows.push_back(button(ID::openAccessibilitySettings, "Open Accessibility Settings"));
    }
}

// The two boxes that are not preference flags are handled first, by the login item and the updates
// section. An ID that matches nothing is ignored.
void GeneralSettingsTab::setChecked(ID id, bool value) {
    if (id == ID::openAtLogin)
        return setOpenAtLogin(value);
    if (id == ID::checksAutomatically)
        return UpdatesSection{updater_}.setChecksAutomatically(value);
    if (auto flag = flagOf(id))
        preferences_->setFlag(*flag, value);
}

// Only the sign of the direction matters: any positive number moves one step up, any negative one
// a step down, and zero does nothing.
void GeneralSettingsTab::step(ID id, int direction) {
    auto number = numberOf(id);
    auto range = stepperRange(id);
    if (!number || !range || direction == 0)
        return;
    auto value = preferences_->number(*number);
    // At or past the limit in the wanted direction nothing is written, so the preference is not
    // set again to the value it has.
    if (direction > 0 ? value >= range->maximum : value <= range->minimum)
        return;
    auto next = direction > 0 ? value + range->step : value - range->step;
    // The clamp matters for stored values that lie off the steps: 975 items plus 50 would be 1025
    // and becomes 1000, and 70 minus 50 would be 20 and becomes 50.
    preferences_->setNumber(*number, std::clamp(next, range->minimum, range->maximum));
}

// Serves the button rows of this tab and the update check from the updates section; IDs of other
// rows do nothing.
void GeneralSettingsTab::press(ID id) {
    switch (id) {
    case ID::openLoginItemsSettings:
        return openLoginItemsSettings();
    case ID::openMenuBarSettings:
        return openMenuBarSettings();
    case ID::openAccessibilitySettings:
        return bridges::openAccessibilitySettings();
    case ID::checkForUpdates:
        return UpdatesSection{updater_}.checkNow();
    default:
        return;
    }
}

} // namespace settings
