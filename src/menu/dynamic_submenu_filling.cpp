/*
 * Turns the source of a dynamic submenu into rows. Populate picks a path by source: lists that can
 * be read at once go through fillEntries, while recent items and shortcuts come from caches and
 * show a loading row until a first result arrives. Rows for windows, tabs and network locations
 * post their work to the main queue instead of doing it inside the menu action. Preferences and
 * held modifier keys are read during filling, so a change shows at the next opening.
 */
#include "menu/dynamic_submenu_filling.h"

#include <algorithm>

#include "menu/dynamic_submenu_delegate.h"
#include "menu/file_hotkeys.h"
#include "menu/folder_listing.h"
#include "menu/menu_actions.h"
#include "menu/menu_builder.h"
#include "menu/menu_icons.h"
#include "menu/recent_items_cache.h"
#include "menu/settings_pane_provider.h"
#include "menu/shortcut_hints.h"
#include "menu/shortcuts_cache.h"
#include "menu/system_list_entries.h"
#include "menu/system_locations.h"
#include "model/preferences.h"
#include "platform/desktop/accessibility.h"
#include "platform/desktop/running_applications.h"
#include "platform/desktop/workspace.h"
#include "platform/input/event_modifiers.h"
#include "platform/main_queue.h"
#include "platform/system.h"
#include "platform/ui/application.h"

namespace menu {

namespace {

using Kind = model::MenuItemKind;
using bridges::ApplicationWindows;
using platform::Menu;
using platform::MenuRow;
namespace modifier = platform::event_modifier;

// True when at least one bit of the flag is down at the moment of the call; a key pressed after
// the submenu was filled does not change its rows.
bool keysHold(std::uint64_t flag) {
    return (platform::application().modifierFlags() & flag) != 0;
}

// The row that counts what the limit left out. In a folder's list it opens the folder in the
// file manager, where the rest can be reached.
void addOverflowRow(Menu& menu, std::int64_t count, std::int64_t limit,
                    const std::optional<platform::Url>& folder = std::nullopt) {
    // A list that exactly meets the limit gets no extra row. With 25 entries and a limit of 20, a
    // separator and a row counting 5 are added.
    if (count <= limit)
        return;
    menu.addItem(MenuRow::separator());
    auto title = moreItemsTitle(count - limit);
    // The URL is copied into the action because the row outlives this call and the caller's
    // optional may not.
    if (folder)
        menu.addItem(actionItem(title, [url = *folder] { platform::workspace().openURL(url); }));
    else
        menu.addItem(disabledRow(title));
}

// Lists a folder and hands its file shortcuts to the hot-key centre, also when there are none,
// which drops the folder's old ones.
std::vector<DynamicEntry> listUserFolder(const platform::Url& folder) {
    // The preferences are read at each listing, and the shortcuts are taken from the entries just
    // listed, so rows and registered keys come from the same scan.
    auto& preferences = model::Preferences::shared();
    auto entries =
        folderEntries(folder, preferences.showHiddenFiles(), preferences.sortFoldersFirst());
    FileHotkeys::shared().applyScanResults({{folder, fileHotkeySpecs(entries)}});
    return entries;
}

std::optional<platform::Image> menuSymbol(std::string_view name, std::string_view description) {
    // Callers leave the row without an image when this is empty, so turning icons off needs no
    // other test.
    if (!model::Preferences::shared().showIcons())
        return std::nullopt;
    return symbolIcon(name, description);
}

} // namespace

std::int64_t rowLimit() {
    // At least one row is allowed even when the stored number is 0 or negative. fillEntries adds
    // the limit to an iterator, and a negative one would point before the start of the list.
    return std::max<std::int64_t>(1, model::Preferences::shared().maximumItemsPerFolder());
}

std::string moreItemsTitle(std::int64_t n) {
    return std::to_string(n) + std::string(moreItemsSuffix);
}

void fillEntries(Menu& menu, const std::vector<DynamicEntry>& entries, std::int64_t remainingDepth,
                 std::string_view placeholder, bool withinUserFolders,
                 const std::optional<platform::Url>& folder) {
    menu.removeAllItems();
    auto limit = rowLimit();
    auto count = static_cast<std::int64_t>(entries.size());
    // The cut comes before the tidying: a separator that the cut leaves at the end is dropped, and
    // titles are compared among the visible entries alone, so an entry beyond the limit cannot
    // lengthen a visible title.
    std::vector<DynamicEntry> visible(entries.begin(), entries.begin() + std::min(count, limit));
    visible = disambiguateTitles(tidySeparators(visible));
    if (visible.empty()) {
        menu.addItem(disabledRow(placeholder));
        return;
    }
    // Rows are collected beside the entries, one for each in the same order, so that the hint
    // layout can match the two lists before the rows enter the menu.
    std::vector<std::shared_ptr<MenuRow>> rows;
    rows.reserve(visible.size());
    for (auto& entry : visible)
        rows.push_back(
            entryItem(entry, remainingDepth, keysHold(modifier::command), withinUserFolders));
    // A file's shortcut is registered only from the user's own folders; elsewhere its key does
    // nothing, so it is not shown.
    if (withinUserFolders)
        layoutShortcutHints(visible, rows);
    for (auto& row : rows)
        menu.addItem(row);
    // The count is that of the full list before tidying, so separators count towards the limit and
    // the remainder as well.
    addOverflowRow(menu, count, limit, folder);
}

std::vector<DynamicEntry> entriesForKind(const model::MenuItemKind& kind,
                                         const std::optional<model::ItemLocation>&) {
    // Recent items, shortcuts and network locations never get here from populate, which sends them
    // to their own methods. A kind without a case gives an empty list, which fillEntries shows as
    // its placeholder.
    switch (kind.kindCase()) {
    case Kind::pomodeckRevelaItems:
        return listUserFolder(itemsFolderURL());
    case Kind::mountedVolumes:
        return mountedVolumeEntries();
    case Kind::recentServers:
        return serverVolumeEntries();
    case Kind::runningApplications:
        return runningApplicationEntries();
    case Kind::ipAddress:
        return ipAddressEntries();
    case Kind::systemPrefs:
        // With Option held as the submenu opens, the panes that cannot open are listed too.
        return SettingsPaneProvider::entries(keysHold(modifier::option));
    default:
        return {};
    }
}

void fillShortcutsMenu(Menu& menu, const ShortcutsLibrary& library) {
    menu.removeAllItems();
    // A failure replaces the whole list: one note row carries the reason, and folders or shortcuts
    // that may be in the library are not shown.
    if (library.failure) {
        menu.addItem(noteItem(std::string(shortcutsUnavailableTitle), *library.failure));
        return;
    }
    // Folders come first, each as a submenu, then a separator and the shortcuts outside folders.
    // The row limit applies to each list by itself: with a limit of 20, two folders of 30 show 20
    // rows and a remainder of 10 each. The number of folders is not limited.
    for (auto& folder : library.folders) {
        auto row = MenuRow::make(folder.name);
        auto submenu = submenuTitled(folder.name);
        fillShortcutList(folder.shortcuts, *submenu, noShortcutsTitle);
        row->setSubmenu(std::move(submenu));
        menu.addItem(row);
    }
    // The separator needs rows on both sides, so it is left out when either part is empty.
    if (!library.folders.empty() && !library.ungrouped.empty())
        menu.addItem(MenuRow::separator());
    if (library.folders.empty() && library.ungrouped.empty()) {
        menu.addItem(disabledRow(noShortcutsTitle));
        return;
    }
    // No placeholder is passed: an empty list here means there are folders above, and a row saying
    // there are no shortcuts would contradict them.
    fillShortcutList(library.ungrouped, menu, std::nullopt);
}

void fillShortcutList(const std::vector<Shortcut>& shortcuts, Menu& menu,
                      std::optional<std::string_view> placeholder) {
    if (shortcuts.empty()) {
        if (placeholder)
            menu.addItem(disabledRow(*placeholder));
        return;
    }
    auto limit = rowLimit();
    auto count = static_cast<std::int64_t>(shortcuts.size());
    for (std::int64_t i = 0; i < std::min(count, limit); ++i) {
        const auto& shortcut = shortcuts[static_cast<std::size_t>(i)];
        // The action keeps its own copies of the id and name, since the library may be replaced in
        // the cache while the menu still shows this row.
        menu.addItem(actionItem(
            shortcut.name, [id = shortcut.id, name = shortcut.name] { chooseShortcut(id, name); }));
    }
    addOverflowRow(menu, count, limit);
}

std::shared_ptr<MenuRow> windowMenuItem(const ApplicationWindows::Window& window,
                                        std::int32_t processIdentifier) {
    auto row = actionItem(window.title,
                          [window, processIdentifier] { chooseWindow(window, processIdentifier); });
    if (auto image = menuSymbol("interface.window", "Window"))
        row->setImage(std::move(image));
    // A single tab is the window itself, so a submenu appears from two tabs on.
    if (window.tabs.size() <= 1)
        return row;
    auto submenu = submenuTitled(window.title);
    for (auto& tab : window.tabs) {
        auto tabRow = actionItem(tab.title, [tab, window, processIdentifier] {
            chooseTab(tab, window, processIdentifier);
        });
        if (auto image = menuSymbol("text.and.command.interface.window", "Tab"))
            tabRow->setImage(std::move(image));
        tabRow->setState(tab.isCurrent ? platform::ControlState::on : platform::ControlState::off);
        submenu->addItem(tabRow);
    }
    // Target and action are saved before the submenu is attached and put back after it, so
    // attaching may change them without harm.
    auto target = row->target();
    auto action = row->action();
    row->setSubmenu(std::move(submenu));
    // Choosing the window row itself still brings the window forward.
    row->setTarget(target);
    row->setAction(action);
    return row;
}

void chooseWindow(const ApplicationWindows::Window& window, std::int32_t processIdentifier) {
    // Window and process number are captured by value, because this runs later from the main
    // queue, when the row and its list may be gone. The window is raised before its application is
    // activated.
    platform::mainQueue().post([window, processIdentifier] {
        ApplicationWindows::bringForward(window.isMinimized, window.action);
        activateApplication(processIdentifier);
    });
}

void chooseTab(const ApplicationWindows::Tab& tab, const ApplicationWindows::Window& window,
               std::int32_t processIdentifier) {
    platform::mainQueue().post([tab, window, processIdentifier] {
        // A tab that brings its window forward when pressed skips the separate step. Otherwise the
        // window is raised first, then the tab is pressed, and the application is activated last
        // in both cases.
        if (!tab.bringsItsWindowForward)
            ApplicationWindows::bringForward(window.isMinimized, window.action);
        platform::accessibility().performAction(tab.element, platform::ax::pressAction);
        activateApplication(processIdentifier);
    });
}

void activateApplication(std::int32_t processIdentifier) {
    auto& applications = platform::runningApplications();
    // The process is looked up at the time of choosing, so an application that has quit since the
    // submenu was filled is left alone and not started again.
    auto application = applications.runningApplicationWithProcessIdentifier(processIdentifier);
    if (!application)
        return;
    // An application with a bundle is activated by opening it; one without, such as a bare
    // executable, has no URL to open and is activated directly.
    if (application->bundleURL)
        applications.openApplication(*application->bundleURL, {.activates = true});
    else
        applications.activate(*application, 0);
}

void chooseLocation(const bridges::NetworkLocations::Location& location) {
    platform::mainQueue().post(
        [location] { startLocationSelection(location, networkLocationsTool()); });
}

void openNetworkSettings() {
    openSettingsPane(networkSettingsPane);
}

bridges::NetworkLocations& networkLocationsTool() {
    // The tool is kept by the current System, so listing and choosing a location share one
    // instance, and installing another System does not leave this function with a stale static.
    return platform::System::current().sharedInstance<bridges::NetworkLocations>(
        [] { return std::make_unique<bridges::NetworkLocations>(); });
}

void DynamicSubmenuDelegate::populate(Menu& menu) {
    if (auto* kind = source.asKind()) {
        auto which = kind->kind.kindCase();
        // The recent kinds are recognised by having a scope, so this test comes before the
        // comparisons by case. What remains is listed at once by entriesForKind.
        if (auto scope = RecentItemsProvider::scope(kind->kind))
            populateRecents(menu, *scope, kind->remainingDepth);
        else if (which == Kind::shortcuts)
            populateShortcuts(menu);
        else if (which == Kind::location)
            populateLocations(menu);
        else
            fillEntries(menu, entriesForKind(kind->kind, kind->location), kind->remainingDepth,
                        noItemsTitle, which == Kind::pomodeckRevelaItems, sourceURL());
    } else if (auto* folder = source.asFolder()) {
        std::vector<DynamicEntry> entries;
        if (folder->withinUserFolders) {
            entries = listUserFolder(folder->url);
        } else {
            // Files outside the user's own folders never take a global shortcut.
            auto& preferences = model::Preferences::shared();
            // The same listing as for a user folder, but nothing is handed to the hot-key centre.
            entries = folderEntries(folder->url, preferences.showHiddenFiles(),
                                    preferences.sortFoldersFirst());
        }
        fillEntries(menu, entries, folder->remainingDepth, emptyFolderTitle,
                    folder->withinUserFolders, folder->url);
    } else if (auto* windows = source.asApplicationWindows()) {
        populateWindows(menu, windows->processIdentifier);
    }
}

void DynamicSubmenuDelegate::populateRecents(Menu& menu, RecentItemsProvider::Scope scope,
                                             std::int64_t remainingDepth) {
    auto& cache = RecentItemsCache::shared();
    // An empty list is still a result and shows the placeholder; only a missing one leads to the
    // loading row. The refresh starts after the rows are in, and this call gives it no menu to
    // fill.
    if (auto entries = cache.entries(scope)) {
        fillEntries(menu, *entries, remainingDepth, noItemsTitle, false);
        cache.refresh(scope);
        return;
    }
    menu.removeAllItems();
    menu.addItem(disabledRow(loadingTitle));
    // The submenu may be gone before the result arrives, so the callback holds it weakly and does
    // nothing then. The loading row is added before the load starts, so it is cleared even if the
    // callback runs at once.
    std::weak_ptr<Menu> weak = menu.weak_from_this();
    cache.load(scope, [weak, remainingDepth](const std::vector<DynamicEntry>& entries) {
        if (auto submenu = weak.lock())
            fillEntries(*submenu, entries, remainingDepth, noItemsTitle, false);
    });
}

void DynamicSubmenuDelegate::populateShortcuts(Menu& menu) {
    auto& cache = ShortcutsCache::shared();
    // A cached failure counts as a result too and shows its note here, until a refresh replaces
    // it.
    if (cache.cached()) {
        fillShortcutsMenu(menu, cache.cached()->library);
        cache.refreshIfStale();
        return;
    }
    menu.removeAllItems();
    menu.addItem(disabledRow(loadingTitle));
    std::weak_ptr<Menu> weak = menu.weak_from_this();
    cache.loadLibrary([weak](const ShortcutsLibrary& library) {
        if (auto submenu = weak.lock())
            fillShortcutsMenu(*submenu, library);
    });
}

void DynamicSubmenuDelegate::populateWindows(Menu& menu, std::int32_t processIdentifier) {
    menu.removeAllItems();
    // Tested again here: trust can be withdrawn between building the row and opening it.
    if (!model::Preferences::shared().showsApplicationWindows()) {
        menu.addItem(
            noteItem(std::string(windowsUnavailableTitle), std::string(windowsTurnedOffToolTip)));
        return;
    }
    if (!platform::workspace().isAccessibilityTrusted()) {
        menu.addItem(
            noteItem(std::string(windowsUnavailableTitle), std::string(windowsUnavailableToolTip)));
        return;
    }
    auto windows = ApplicationWindows::listWindows(processIdentifier);
    if (windows.empty()) {
        menu.addItem(disabledRow(noWindowsTitle));
        return;
    }
    bool added = false;
    // Two passes keep the order within each group. Two open windows and one minimized give two
    // rows, a separator, the heading and one row; with minimized windows alone the heading comes
    // first, without a separator.
    for (auto& window : windows)
        if (!window.isMinimized) {
            menu.addItem(windowMenuItem(window, processIdentifier));
            added = true;
        }
    if (std::none_of(windows.begin(), windows.end(), [](auto& w) { return w.isMinimized; }))
        return;
    if (added)
        menu.addItem(MenuRow::separator());
    menu.addItem(disabledRow(minimizedTitle));
    for (auto& window : windows)
        if (window.isMinimized)
            menu.addItem(windowMenuItem(window, processIdentifier));
}

void DynamicSubmenuDelegate::populateLocations(Menu& menu) {
    menu.removeAllItems();
    auto locations = networkLocationsTool().listLocations();
    // The placeholder does not end the method: the row for the network settings follows in either
    // case, so the submenu still offers a way to add a location.
    if (locations.empty())
        menu.addItem(disabledRow(noLocationsTitle));
    for (auto& location : locations) {
        auto row =
            actionItem(std::string(location.shownName()), [location] { chooseLocation(location); });
        row->setState(location.isCurrent ? platform::ControlState::on
                                         : platform::ControlState::off);
        menu.addItem(row);
    }
    menu.addItem(MenuRow::separator());
    auto settings = actionItem(std::string(networkSettingsTitle), [] { openNetworkSettings(); });
    applyKindIcon(model::MenuItemKind::location, *settings);
    menu.addItem(settings);
}

} // namespace menu
