/*
 * Lists another application's windows and tabs by combining two sources: its accessibility
 * elements and the rows of its Window menu. listWindows reads the elements, remembers them per
 * process, then goes through the menu rows and gives each the full title and tabs of a matching
 * element, current or remembered. Without menu rows the elements themselves are the list. Each
 * entry carries an Action that bringForward later carries out, by pressing a menu item or raising
 * a window. The remembered elements are shared state that lasts between calls, and each listing
 * prunes it.
 */
#include "system/application_windows.h"

#include <algorithm>

#include "platform/desktop/pane_lookup.h"
#include "platform/desktop/running_applications.h"
#include "platform/desktop/workspace.h"
#include "platform/system.h"
#include "platform/text/text.h"
#include "system/window_menu_reader.h"

namespace bridges {

namespace {

namespace ax = platform::ax;
using platform::AXElementRef;
using platform::AXElements;

// Gives the map a type of its own, under which the system's shared instance is requested.
struct RememberedWindowsStore {
    ApplicationWindows::RememberedWindows windows;
};

// isSameElement decides identity, not a comparison of the references or of titles, so two windows
// with the same title stay distinct.
bool contains(const AXElements& list, const AXElementRef& element) {
    return std::any_of(list.begin(), list.end(), [&](const AXElementRef& other) {
        return platform::isSameElement(element, other);
    });
}

// Whether the menu row's title names the window: equal, or the row shortened with "…". Only
// this direction: the Window menu shortens, the window keeps its full title.
bool rowNamesWindow(std::string_view rowTitle, std::string_view windowTitle) {
    return platform::text::equal(rowTitle, windowTitle) ||
           WindowMenuReader::ellipsisMatch(rowTitle, windowTitle);
}

} // namespace

// Returns the shared map itself, not a copy: what rememberWindows and listWindows change here is
// what findRememberedWindow sees.
ApplicationWindows::RememberedWindows& ApplicationWindows::rememberedWindows() {
    return platform::System::current()
        .sharedInstance<RememberedWindowsStore>(
            [] { return std::make_unique<RememberedWindowsStore>(); })
        .windows;
}

AXElements ApplicationWindows::readChildren(const AXElementRef& element) {
    return WindowMenuReader::readChildren(element);
}

AXElements ApplicationWindows::addMainAndFocusedWindows(const AXElementRef& application,
                                                        AXElements list) {
    // The window list may leave these two out. One window is often both main and focused; the
    // check runs against the growing list, so it is added once.
    for (auto attribute : {ax::mainWindowAttribute, ax::focusedWindowAttribute}) {
        auto window = platform::copyElementAttribute(application, attribute);
        if (window && !contains(list, window))
            list.push_back(window);
    }
    return list;
}

std::vector<ApplicationWindows::Window>
ApplicationWindows::readAXWindows(const AXElementRef& application) {
    // If the window list cannot be read, an empty one takes its place and the main and focused
    // windows are still found.
    auto elements = addMainAndFocusedWindows(
        application,
        platform::copyElementsAttribute(application, ax::windowsAttribute).value_or(AXElements{}));
    std::vector<Window> windows;
    for (auto& element : elements) {
        // An element with another role, or one whose role cannot be read, is not offered as a
        // window.
        if (platform::copyStringAttribute(element, ax::roleAttribute) != ax::windowRole)
            continue;
        auto title = platform::copyStringAttribute(element, ax::titleAttribute);
        // Without a title a window could neither be matched to a menu row nor be told apart in a
        // list.
        if (!title || title->empty())
            continue;
        Window window;
        window.title = *title;
        window.isMinimized =
            platform::copyBooleanAttribute(element, ax::minimizedAttribute).value_or(false);
        window.action = Window::Action::window(element);
        windows.push_back(std::move(window));
    }
    return windows;
}

// Merges instead of replacing: elements from earlier calls stay although this listing lacks them,
// which is what lets a window on another desktop be found again.
void ApplicationWindows::rememberWindows(const std::vector<Window>& windows,
                                         std::int32_t processIdentifier) {
    auto& remembered = rememberedWindows();
    AXElements known;
    if (auto it = remembered.find(processIdentifier); it != remembered.end())
        known = it->second;
    // A menuItem action holds a menu row, not a window, and must not enter the list.
    for (auto& window : windows)
        if (window.action.kind == Window::Action::Kind::window &&
            !contains(known, window.action.element))
            known.push_back(window.action.element);
    // An unreadable title is the sign that the window is gone. An empty title still counts as
    // readable, so such a window is kept.
    std::erase_if(known, [](const AXElementRef& element) {
        return !platform::copyStringAttribute(element, ax::titleAttribute);
    });
    // Keeps the rule that a key exists only with a non-empty list.
    if (known.empty())
        remembered.erase(processIdentifier);
    else
        remembered[processIdentifier] = std::move(known);
}

AXElementRef ApplicationWindows::findRememberedWindow(std::string_view title,
                                                      std::int32_t processIdentifier) {
    auto& remembered = rememberedWindows();
    auto it = remembered.find(processIdentifier);
    if (it == remembered.end())
        return nullptr;
    // Titles are read afresh instead of being stored, so a window renamed since it was remembered
    // is found under its present title. The first match wins; null means there is none.
    for (auto& element : it->second) {
        auto own = platform::copyStringAttribute(element, ax::titleAttribute);
        if (own && WindowMenuReader::titlesMatch(*own, title))
            return element;
    }
    return nullptr;
}

// Searches exactly two levels down: the first child with tab buttons among its own children is
// taken as the tab bar, and later children are not looked at. A window without such a child gives
// an empty list.
std::vector<ApplicationWindows::Tab>
ApplicationWindows::readTabBarTabs(const AXElementRef& window) {
    for (auto& child : readChildren(window)) {
        AXElements buttons;
        for (auto& grandchild : readChildren(child))
            if (platform::copyStringAttribute(grandchild, ax::subroleAttribute) ==
                ax::tabButtonSubrole)
                buttons.push_back(grandchild);
        if (buttons.empty())
            continue;
        std::vector<Tab> tabs;
        for (auto& button : buttons) {
            auto title = platform::copyStringAttribute(button, ax::titleAttribute);
            if (!title || title->empty())
                continue;
            // The selected tab's button has the value 1; a missing value compares unequal and
            // counts as not selected.
            bool current = platform::copyIntegerAttribute(button, ax::valueAttribute) == 1;
            // The false records that pressing this button does not raise its window, so a caller
            // has to bring the window forward first.
            tabs.push_back({*title, current, false, button});
        }
        return tabs;
    }
    return {};
}

std::vector<ApplicationWindows::Window>
ApplicationWindows::listWindows(std::int32_t processIdentifier) {
    // Processes that have quit leave nothing behind, so the map does not grow for the whole run.
    auto& running = platform::runningApplications();
    std::erase_if(rememberedWindows(), [&](const auto& entry) {
        return entry.first != processIdentifier && !running.isProcessRunning(entry.first);
    });

    auto application = platform::accessibility().applicationElement(processIdentifier);
    auto axWindows = readAXWindows(application);
    // Done before the rows are matched, so the lookup below also works on what this call has just
    // read.
    rememberWindows(axWindows, processIdentifier);
    std::vector<std::string> titles;
    for (auto& window : axWindows)
        titles.push_back(window.title);
    auto rows = WindowMenuReader::readWindowRows(application, titles);
    // With no usable Window menu, the elements are returned in their own order, each with its
    // raise action and the tabs of its tab bar.
    if (rows.empty()) {
        for (auto& window : axWindows)
            window.tabs = readTabBarTabs(window.action.element);
        return axWindows;
    }
    std::vector<Window> windows;
    // The menu decides order and membership from here on: an element that no row names is left out
    // of the result.
    for (auto& row : rows) {
        Window window;
        auto found = std::find_if(axWindows.begin(), axWindows.end(), [&](const Window& candidate) {
            return rowNamesWindow(row.title, candidate.title);
        });
        if (found != axWindows.end()) {
            window.title = found->title;
            // Tabs from the menu row take precedence; the window's tab bar is read only when the
            // row has none.
            window.tabs = row.tabs.empty() ? readTabBarTabs(found->action.element) : row.tabs;
            // Each element serves one row, so two rows titled "Untitled" take two different
            // windows when both are listed. The erase comes last because it invalidates found,
            // which the lines above still read.
            axWindows.erase(found);
        } else if (auto remembered = findRememberedWindow(row.title, processIdentifier)) {
            // The window's own title is preferred because the row may be shortened. It is read
            // again here and can fail if the window closes meanwhile; the row's title then stands
            // in.
            window.title =
                platform::copyStringAttribute(remembered, ax::titleAttribute).value_or(row.title);
            window.tabs = row.tabs.empty() ? readTabBarTabs(remembered) : row.tabs;
        } else {
            // No element is known for this row, so its title stays as the menu shows it and there
            // is no tab bar to fall back on.
            window.title = row.title;
            window.tabs = row.tabs;
        }
        window.isMinimized = row.isMinimized;
        // Even when an element was found, the entry acts through its menu row. Pressing that also
        // works for a window the interface does not list.
        window.action = Window::Action::menuItem(row.element);
        windows.push_back(std::move(window));
    }
    return windows;
}

void ApplicationWindows::bringForward(bool isMinimized, const Window::Action& action) {
    auto& accessibility = platform::accessibility();
    // For a menu item isMinimized plays no part; the press leaves the rest to the other
    // application.
    if (action.kind == Window::Action::Kind::menuItem) {
        accessibility.performAction(action.element, ax::pressAction);
        return;
    }
    if (isMinimized)
        accessibility.setAttributeValue(action.element, ax::minimizedAttribute, false);
    accessibility.performAction(action.element, ax::raiseAction);
}

void openAccessibilitySettings() {
    // Where the desktop has no page for the permission there is nothing to grant, so nothing
    // opens, not even the settings application at no page.
    auto url = platform::Url::parse(accessibilitySettingsURL);
    if (!url)
        return;
    auto identifier = platform::settingsPaneIdentifier(*url);
    if (identifier && platform::paneLookup().hasPanel(*identifier))
        platform::workspace().openURL(*url);
}

} // namespace bridges
