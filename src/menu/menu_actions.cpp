/*
 * Carries out a chosen menu row or hot key by turning a model item's kind into a call on the
 * workspace, the settings opener, the session control or the System Events bridge. Control enters
 * at performMenuItem, which drops kinds whose place is missing, and goes on to the switch in
 * performKindAction. Rows of dynamic lists skip that switch and come in through openEntry,
 * chooseShortcut and their neighbours. Session and script calls hand back an optional failure, and
 * the two present functions reduce both failure types to one shared alert. The Command key is read
 * from the application's current event at the moment of the action, so that reading has to happen
 * before any work is deferred.
 */
#include "menu/menu_actions.h"

#include "menu/folder_listing.h"
#include "menu/shortcuts_cache.h"
#include "menu/system_locations.h"
#include "model/kind_availability.h"
#include "platform/input/event_modifiers.h"
#include "platform/log.h"
#include "platform/main_queue.h"
#include "platform/system.h"
#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "shell/settings_opener/settings_opener.h"

namespace menu {

namespace {

using Kind = model::MenuItemKind;
using bridges::SessionControl;
using bridges::SystemEventsBridge;

// Activates the program, then shows the alert modally.
void showAlert(std::string message, std::string informative) {
    // Activation comes first because a modal alert of a program that is not active can open behind
    // the windows of the one that is.
    platform::application().activate();
    platform::facility<platform::AlertPresenter>().runModal(
        {std::move(message), std::move(informative), {"OK"}});
}

// The alert says what went wrong in words; the failure's textual form goes to the log.
void presentCommandFailure(bool notPermitted, const std::string& message,
                           const std::string& description, const model::MenuItem& item) {
    auto title = item.displayTitle();
    platform::log("Pomodeck Revela: \u201C" + title + "\u201D failed: " + description);
    // A refusal comes from the system's authorization service here: there is no permission page
    // to offer, only the administrator who can allow it.
    if (notPermitted)
        showAlert("“" + title + "” was not allowed on this system.",
                  "The system's authorization service refused it. An administrator can allow it.");
    else
        showAlert("“" + title + "” could not be completed.", message);
}

// An empty result means the command was accepted, and then nothing is shown. The item is passed
// along only to give a failure alert its title.
void sendSessionCommand(SessionControl::Command command, const model::MenuItem& item) {
    if (auto failure = SessionControl::sendCommand(command))
        presentSessionFailure(*failure, item);
}

void runScript(std::string_view script, const model::MenuItem& item) {
    if (auto failure = SystemEventsBridge::runScript(script))
        presentAutomationFailure(*failure, item);
}

void runDockCommand(SystemEventsBridge::DockCommand command, const model::MenuItem& item) {
    if (auto failure = SystemEventsBridge::runDockCommand(command))
        presentAutomationFailure(*failure, item);
}

} // namespace

// The answer holds only while the choosing event is still the current one, so callers ask at once
// and not from a posted or detached closure.
bool currentEventHoldsCommand() {
    const auto& event = platform::application().currentEvent();
    return event && (event->modifierFlags & platform::event_modifier::command) != 0;
}

// The way in for command rows. performKindAction does not test for a missing place itself, so a
// caller that goes there directly skips this check.
void performMenuItem(const model::MenuItem& item) {
    // Its row is disabled: a hot key does nothing either.
    if (model::missingPlaceReason(item.kind))
        return;
    performKindAction(item);
}

void performKindAction(const model::MenuItem& item) {
    using Edge = SystemEventsBridge::ScreenEdge;
    using Dock = SystemEventsBridge::DockCommand;
    switch (item.kind.kindCase()) {
    case Kind::fsObject:
        // An item without a location, or one whose location does not resolve, ends here without an
        // alert; fileItem in the builder shows such an item as a disabled row.
        if (item.location)
            if (auto resolved = item.location->resolve())
                openOrReveal(resolved->first);
        break;
    case Kind::revealPomodeckRevelaItems:
        platform::workspace().activateFileViewerSelectingURLs({itemsFolderURL()});
        break;
    case Kind::aboutThisMac:
        openSettingsPane(settings_pane::aboutThisMac);
        break;
    case Kind::appStore:
        platform::workspace().openURL(appStoreURL());
        break;
    case Kind::getMacOSXSoftware:
    case Kind::getMacOSXSoftware2:
        // The page is optional: without one, both software kinds do nothing.
        if (auto page = macOSSoftwarePage())
            openURLString(*page);
        break;
    case Kind::softwareUpdate:
        openSettingsPane(settings_pane::softwareUpdate);
        break;
    // The builder gives a systemPrefs item a submenu, so for that kind this case serves callers
    // other than its row; simpleSystemPrefs gets a plain command row that leads here.
    case Kind::systemPrefs:
    case Kind::simpleSystemPrefs:
        platform::workspace().openURL(systemSettingsURL());
        break;
    case Kind::dockPrefs:
        openSettingsPane(settings_pane::dockPrefs);
        break;
    case Kind::customizePomodeckRevela:
        // The program is brought forward before its settings window is asked for, so that the
        // window opens in the active application.
        platform::application().activate();
        shell::openSettings();
        break;
    case Kind::quitPomodeckRevela:
        platform::application().terminate();
        break;
    case Kind::sleep:
        sendSessionCommand(SessionControl::Command::sleep, item);
        break;
    case Kind::restart:
        sendSessionCommand(SessionControl::Command::restart, item);
        break;
    case Kind::shutdown:
        sendSessionCommand(SessionControl::Command::shutdown, item);
        break;
    case Kind::logOut:
        sendSessionCommand(SessionControl::Command::logOut, item);
        break;
    case Kind::restartForced:
        sendSessionCommand(SessionControl::Command::restartForced, item);
        break;
    case Kind::shutdownForced:
        sendSessionCommand(SessionControl::Command::shutdownForced, item);
        break;
    case Kind::logOutForced:
        sendSessionCommand(SessionControl::Command::logOutForced, item);
        break;
    case Kind::forceQuit:
        runScript(forceQuitScript, item);
        break;
    case Kind::lockScreen:
        runScript(lockScreenScript, item);
        break;
    // The three edge kinds name a fixed edge, so choosing one twice asks for the same edge again,
    // while magnification and hiding are toggles and a second choice undoes the first.
    case Kind::dockMagnification:
        runDockCommand(Dock::toggleMagnification(), item);
        break;
    case Kind::dockHiding:
        runDockCommand(Dock::toggleHiding(), item);
        break;
    case Kind::dockPosLeft:
        runDockCommand(Dock::setScreenEdge(Edge::left), item);
        break;
    case Kind::dockPosBottom:
        runDockCommand(Dock::setScreenEdge(Edge::bottom), item);
        break;
    case Kind::dockPosRight:
        runDockCommand(Dock::setScreenEdge(Edge::right), item);
        break;
    default:
        // Lists, separators, submenus and the kinds that no longer work do nothing.
        break;
    }
}

void openOrReveal(const platform::Url& url) {
    if (currentEventHoldsCommand())
        platform::workspace().activateFileViewerSelectingURLs({url});
    else
        platform::workspace().openURL(url);
}

// The two branches read different fields: fileURL is what can be shown in the file manager, url is
// what gets opened. An entry with a url but no fileURL does nothing under Command; it does not
// fall back to opening.
void openEntry(const DynamicEntry& entry) {
    if (currentEventHoldsCommand()) {
        if (entry.fileURL)
            platform::workspace().activateFileViewerSelectingURLs({*entry.fileURL});
    } else if (entry.url) {
        platform::workspace().openURL(*entry.url);
    }
}

void openSettingsPane(std::string_view identifier) {
    openURLString(std::string(settingsPaneScheme) + std::string(identifier));
}

void openURLString(std::string_view text) {
    if (auto url = platform::Url::parseStrict(text))
        platform::workspace().openURL(*url);
}

// Command is tested before the post, because by the time the posted closure runs the event that
// chose the row may no longer be current.
void chooseShortcut(const std::string& identifier, const std::string& name) {
    if (currentEventHoldsCommand()) {
        openURLString("shortcuts://open-shortcut?id=" + identifier);
        return;
    }
    // The run starts from the main queue after this call has returned. The strings are captured by
    // value, since the caller's references may be gone by then.
    platform::mainQueue().post([identifier, name] { startShortcut(identifier, name); });
}

// Work and alert are split: the detached closure waits for the run, and whatever must be shown
// afterwards is handed back as a task instead of being shown from inside the job. The provider is
// copied into the closure at the call, so the job does not reach into the shared cache.
void startShortcut(const std::string& identifier, const std::string& name) {
    platform::startDetached(
        [provider = ShortcutsCache::shared().provider, identifier, name]() -> platform::Task {
            auto ran = provider.runShortcut(identifier);
            if (ran)
                return {};
            // The error is copied out because the result it sits in ends with this closure. An
            // empty task, returned above, means there is nothing to show.
            return [failure = ran.error(), name] {
                showAlert("“" + name + "” could not be run.", failure.description());
            };
        });
}

void startLocationSelection(const bridges::NetworkLocations::Location& location,
                            const bridges::NetworkLocations& locations) {
    // Copied before the switch starts, as the callback may run after the caller's location is
    // gone.
    auto name = std::string(location.shownName());
    locations.selectLocation(location.id, [name](bool switched) {
        if (!switched)
            showAlert("“" + name + "” could not be selected.",
                      "Changing the network location is limited to administrators of this "
                      "computer.");
    });
}

void quitApplication(const platform::FrontmostApplication& application) {
    if (platform::workspace().forceTerminate(application.processIdentifier))
        return;
    // A missing name and an empty one are treated alike: both give “That application” could not be
    // quit.
    auto name = application.localizedName.value_or("");
    showAlert("“" + (name.empty() ? std::string("That application") : name) +
                  "” could not be quit.",
              "It may have already quit, or the system may be preventing it from being quit.");
}

// A session failure computes its message by a call, whereas an automation failure stores it as a
// field; both end in presentCommandFailure, where notPermitted selects the authorization wording
// and leaves the message unused.
void presentSessionFailure(const SessionControl::Failure& failure, const model::MenuItem& item) {
    presentCommandFailure(failure.kind == SessionControl::Failure::Case::notPermitted,
                          failure.message(), failure.description(), item);
}

void presentAutomationFailure(const SystemEventsBridge::Failure& failure,
                              const model::MenuItem& item) {
    presentCommandFailure(failure.kind == SystemEventsBridge::Failure::Case::notPermitted,
                          failure.message, failure.description(), item);
}

} // namespace menu
