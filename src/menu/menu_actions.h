#pragma once

#include <string>
#include <string_view>

#include "menu/dynamic_entry.h"
#include "model/menu_item.h"
#include "platform/desktop/workspace.h"
#include "platform/text/url.h"
#include "system/network_locations.h"
#include "system/session_control.h"
#include "system/system_events_bridge.h"

// What a chosen row or a global hot key does, and every failure alert of the live menu. Main
// thread.
namespace menu {

// The keystrokes of the Force Quit and Lock Screen kinds, sent to System Events.
inline constexpr std::string_view forceQuitScript =
    R"(tell application "System Events" to key code 53 using {command down, option down})";
inline constexpr std::string_view lockScreenScript =
    R"(tell application "System Events" to key code 12 using {command down, control down})";

// Whether the application's current event holds Command: an action that can reveal instead of
// open then reveals. With no current event (a global hot key) it opens.
bool currentEventHoldsCommand();

// Does what the item's kind does; kinds without an action, and kinds that need a place this
// system lacks, do nothing.
void performMenuItem(const model::MenuItem& item);
void performKindAction(const model::MenuItem& item);

// Command held: shows the URL in the file manager; otherwise opens it.
void openOrReveal(const platform::Url& url);
// Command held: shows the entry's file (nothing without one); otherwise opens its URL (nothing
// without one).
void openEntry(const DynamicEntry& entry);
// Opens the settings page with the identifier; nothing when that makes no valid URL.
void openSettingsPane(std::string_view identifier);
// Opens the URL of the text; nothing when it is no valid URL.
void openURLString(std::string_view text);

// A row of the Shortcuts list: with Command held the shortcut opens in its application;
// otherwise it runs.
void chooseShortcut(const std::string& identifier, const std::string& name);
// Runs the shortcut on a thread of its own (a run has no time limit) and shows its failure.
void startShortcut(const std::string& identifier, const std::string& name);
// Switches to the network location off the main thread and shows a failure; the locations tool
// is the standard one unless another is given.
void startLocationSelection(const bridges::NetworkLocations::Location& location,
                            const bridges::NetworkLocations& locations = {});
// Ends the application at once; shows a refusal.
void quitApplication(const platform::FrontmostApplication& application);

// The failure alerts of session commands and of System Events scripts.
void presentSessionFailure(const bridges::SessionControl::Failure& failure,
                           const model::MenuItem& item);
void presentAutomationFailure(const bridges::SystemEventsBridge::Failure& failure,
                              const model::MenuItem& item);

} // namespace menu
