#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/dynamic_entry.h"
#include "menu/shortcuts_library.h"
#include "model/item_location.h"
#include "model/menu_item_kind.h"
#include "platform/ui/menu.h"
#include "system/application_windows.h"
#include "system/network_locations.h"

// How a dynamic submenu is filled each time it opens: the rows of its list within the row limit,
// the notes of empty and unavailable lists, and the actions of window, tab and location rows.
// Main thread.
namespace menu {

inline constexpr std::string_view emptyFolderTitle = "Empty Folder";
inline constexpr std::string_view moreItemsSuffix = " more items…";
inline constexpr std::string_view noWindowsTitle = "No Windows";
inline constexpr std::string_view minimizedTitle = "Minimized";
inline constexpr std::string_view windowsUnavailableTitle = "Windows Unavailable";
// The note's tooltips, one per cause.
inline constexpr std::string_view windowsUnavailableToolTip =
    "Pomodeck Revela cannot read window titles: this desktop does not publish its window list.";
inline constexpr std::string_view windowsTurnedOffToolTip =
    "Pomodeck Revela lists no windows while \u201cShow each application\u2019s open windows\u201d "
    "is off in its General settings.";
inline constexpr std::string_view noLocationsTitle = "No Locations";
inline constexpr std::string_view networkSettingsTitle = "Network Settings…";
inline constexpr std::string_view shortcutsUnavailableTitle = "Shortcuts Unavailable";
inline constexpr std::string_view noShortcutsTitle = "No Shortcuts";
inline constexpr std::string_view networkSettingsPane = "com.apple.Network-Settings.extension";

// The rows a submenu shows at most: the preference, but at least 1.
std::int64_t rowLimit();
// The overflow row's text for n rows left out.
std::string moreItemsTitle(std::int64_t n);

// Replaces the menu's rows with those of the entries within the row limit (tidied), or the
// placeholder when none is left, and the overflow row. withinUserFolders says whether the list
// is one of the user's own folders, whose sub-folders may register file shortcuts; only there do
// rows show the shortcuts of their files. The overflow row of a folder's list opens the folder;
// in other lists it is disabled.
void fillEntries(platform::Menu& menu, const std::vector<DynamicEntry>& entries,
                 std::int64_t remainingDepth, std::string_view placeholder, bool withinUserFolders,
                 const std::optional<platform::Url>& folder = std::nullopt);

// The rows of a list kind; empty for a kind without a list. The items folder's listing also
// updates its file shortcuts.
std::vector<DynamicEntry> entriesForKind(const model::MenuItemKind& kind,
                                         const std::optional<model::ItemLocation>& location);

// Replaces the menu's rows with the library's folders and shortcuts, or its failure.
void fillShortcutsMenu(platform::Menu& menu, const ShortcutsLibrary& library);
// Adds the shortcuts within the row limit, or the placeholder when there are none.
void fillShortcutList(const std::vector<Shortcut>& shortcuts, platform::Menu& menu,
                      std::optional<std::string_view> placeholder);

// The row of one window, with a submenu of its tabs when it has more than one.
std::shared_ptr<platform::MenuRow> windowMenuItem(const bridges::ApplicationWindows::Window& window,
                                                  std::int32_t processIdentifier);

// Each starts a main-queue task: the window comes forward, then its application.
void chooseWindow(const bridges::ApplicationWindows::Window& window,
                  std::int32_t processIdentifier);
// The tab is pressed, its window raised first unless pressing does that, then the application
// comes forward.
void chooseTab(const bridges::ApplicationWindows::Tab& tab,
               const bridges::ApplicationWindows::Window& window, std::int32_t processIdentifier);
// Brings the running application of the process forward; nothing when it no longer runs.
void activateApplication(std::int32_t processIdentifier);
// Switches to the location in a main-queue task; a failure shows its alert.
void chooseLocation(const bridges::NetworkLocations::Location& location);
void openNetworkSettings();

// The locations tool the live menu lists and switches with: the standard one, which tests can
// replace while the system is installed.
bridges::NetworkLocations& networkLocationsTool();

} // namespace menu
