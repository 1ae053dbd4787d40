/*
 * Turns an application's Window menu into rows by reading accessibility attributes from its menu
 * bar. readWindowRows chooses between two paths: where items name their actions, the menu and its
 * rows are recognised by identifiers, otherwise by the window titles the caller passes. Both paths
 * find the menu through firstQualifyingMenu with a different test, and both build their results
 * with readRow, which also looks into the item's submenus for tabs. Nothing is kept between calls,
 * and a missing bar, menu or title leads to a null or empty result.
 */
#include "system/window_menu_reader.h"

#include <algorithm>

#include "platform/text/text.h"

namespace bridges {

namespace {

namespace ax = platform::ax;
using platform::AXElementRef;
using platform::AXElements;

// Takes several bytes in UTF-8, so ellipsisMatch steps over it by its size and not by one.
constexpr std::string_view ellipsis = "…";
constexpr std::string_view windowMenuTitle = "Window";
constexpr std::string_view zoomAllIdentifier = "zoomAll:";
constexpr std::string_view windowItemIdentifier = "makeKeyAndOrderFront:";
constexpr std::string_view minimizedMark = "◆";

bool hasRole(const AXElementRef& element, std::string_view role) {
    // An absent attribute equals no role, so an element without one simply fails the test.
    return WindowMenuReader::readStringAttribute(element, ax::roleAttribute) == role;
}

// The item's children that are menus.
AXElements submenus(const AXElementRef& item) {
    AXElements menus;
    for (auto& child : WindowMenuReader::readChildren(item))
        if (hasRole(child, ax::menuRole))
            menus.push_back(child);
    return menus;
}

// Looks at the menu's direct items only; an item without an identifier never equals the wanted
// one.
bool qualifies(const AXElementRef& menu) {
    for (auto& item : WindowMenuReader::readChildren(menu))
        if (WindowMenuReader::readStringAttribute(item, ax::identifierAttribute) ==
            zoomAllIdentifier)
            return true;
    return false;
}

// Whether the item is a menu item titled as one of the windows. The title comes first: most
// items name no window, and their role is then never asked.
bool namesWindow(const AXElementRef& item, const std::vector<std::string>& titles) {
    auto title = WindowMenuReader::readStringAttribute(item, ax::titleAttribute);
    if (!title || title->empty())
        return false;
    bool named = std::any_of(titles.begin(), titles.end(), [&](const std::string& window) {
        return WindowMenuReader::titlesMatch(*title, window);
    });
    return named && hasRole(item, ax::menuItemRole);
}

// The menus of the bar in the order of search: the one titled "Window", then all of them from
// the right; each candidate's menu is its first child.
template <class Qualifies>
AXElementRef firstQualifyingMenu(const AXElementRef& application, Qualifies qualifies) {
    auto bar = WindowMenuReader::readElementAttribute(application, ax::menuBarAttribute);
    if (!bar)
        return nullptr;
    auto items = WindowMenuReader::readChildren(bar);
    AXElements candidates;
    auto named = std::find_if(items.begin(), items.end(), [](const AXElementRef& item) {
        return WindowMenuReader::readStringAttribute(item, ax::titleAttribute) == windowMenuTitle;
    });
    if (named != items.end())
        candidates.push_back(*named);
    // The named menu is in the list twice. With the items File, Window, Help the order is Window,
    // Help, Window, File, so a Window menu that fails is merely asked again.
    candidates.insert(candidates.end(), items.rbegin(), items.rend());
    for (auto& candidate : candidates) {
        auto children = WindowMenuReader::readChildren(candidate);
        if (!children.empty() && qualifies(children.front()))
            return children.front();
    }
    return nullptr;
}

} // namespace

std::optional<std::string> WindowMenuReader::readStringAttribute(const AXElementRef& element,
                                                                 std::string_view attribute) {
    return platform::copyStringAttribute(element, attribute);
}

AXElementRef WindowMenuReader::readElementAttribute(const AXElementRef& element,
                                                    std::string_view attribute) {
    return platform::copyElementAttribute(element, attribute);
}

AXElements WindowMenuReader::readChildren(const AXElementRef& element) {
    // A missing list of children becomes an empty one, which lets callers loop without a check.
    return platform::copyElementsAttribute(element, ax::childrenAttribute).value_or(AXElements{});
}

// Goes one level down and joins the children of the given elements in order. readSubmenuTabs
// passes menus, so it gets their items.
AXElements WindowMenuReader::readSubmenuItems(const AXElements& elements) {
    AXElements items;
    for (auto& element : elements) {
        auto children = readChildren(element);
        items.insert(items.end(), children.begin(), children.end());
    }
    return items;
}

bool WindowMenuReader::ellipsisMatch(std::string_view s, std::string_view t) {
    // Only the first ellipsis splits the title; a later one stays in the text after it and must
    // match literally.
    auto at = s.find(ellipsis);
    if (at == std::string_view::npos)
        return false;
    auto before = platform::text::nfc(s.substr(0, at));
    auto after = platform::text::nfc(s.substr(at + ellipsis.size()));
    // Every title starts and ends with the empty text, so a title with its ellipsis at either end
    // would otherwise match far too much.
    if (before.empty() || after.empty())
        return false;
    // Keeps the two ends from overlapping in t. "ab…bc" has 5 characters, so "abc" with 3 is
    // refused although it starts with "ab" and ends with "bc".
    if (platform::text::characterCount(t) < platform::text::characterCount(s))
        return false;
    auto target = platform::text::nfc(t);
    return target.starts_with(before) && target.ends_with(after);
}

bool WindowMenuReader::titlesMatch(std::string_view a, std::string_view b) {
    // ellipsisMatch only expands its first argument, so it is tried both ways: either title may be
    // the shortened one.
    return platform::text::equal(a, b) || ellipsisMatch(a, b) || ellipsisMatch(b, a);
}

AXElementRef WindowMenuReader::findWindowMenu(const AXElementRef& application) {
    return firstQualifyingMenu(application, qualifies);
}

AXElementRef WindowMenuReader::findMenuNamingWindows(const AXElementRef& application,
                                                     const std::vector<std::string>& titles) {
    return firstQualifyingMenu(application, [&](const AXElementRef& menu) {
        auto items = readChildren(menu);
        return std::any_of(items.begin(), items.end(),
                           [&](const AXElementRef& item) { return namesWindow(item, titles); });
    });
}

// Tries three rules in turn, and the first that finds rows decides alone: the window identifier,
// then a submenu entry with the row's own title, then a run of equal identifiers at the menu's
// end. The indices come back in ascending order.
std::vector<std::size_t> WindowMenuReader::pickWindowRowIndices(const std::vector<MenuRow>& rows) {
    std::vector<std::size_t> indices;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].identifier == windowItemIdentifier)
            indices.push_back(i);
    if (!indices.empty())
        return indices;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].namesItselfInSubmenu)
            indices.push_back(i);
    if (!indices.empty())
        return indices;
    auto last = std::find_if(rows.rbegin(), rows.rend(),
                             [](const MenuRow& row) { return !row.isSeparator; });
    // The last rule needs an identifier to compare, so a menu whose last real row has none yields
    // nothing.
    if (last == rows.rend() || !last->identifier)
        return {};
    auto shared = *last->identifier;
    // Separators are passed over without ending the run. For the identifiers x, w, separator, w it
    // collects 3 and 1, stops at x, and the reversal below gives 1, 3.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->isSeparator)
            continue;
        if (it->identifier != shared)
            break;
        // Turns the reverse position into a forward index: with 4 rows, rbegin gives 4 - 0 - 1 =
        // 3.
        indices.push_back(static_cast<std::size_t>(rows.rend() - it - 1));
    }
    // One row shares its identifier with no other, so it is no evidence of a window list.
    if (indices.size() < 2)
        return {};
    std::reverse(indices.begin(), indices.end());
    return indices;
}

AXElementRef WindowMenuReader::findSelfNamingItem(const AXElementRef& item) {
    auto title = readStringAttribute(item, ax::titleAttribute);
    if (!title || title->empty())
        return nullptr;
    for (auto& menu : submenus(item))
        for (auto& child : readChildren(menu)) {
            auto childTitle = readStringAttribute(child, ax::titleAttribute);
            if (childTitle && titlesMatch(*title, *childTitle))
                return child;
        }
    return nullptr;
}

std::vector<ApplicationWindows::Tab>
WindowMenuReader::readSubmenuTabs(const AXElementRef& item, const AXElementRef& selfNaming) {
    std::vector<ApplicationWindows::Tab> tabs;
    for (auto& entry : readSubmenuItems(submenus(item))) {
        auto title = readStringAttribute(entry, ax::titleAttribute);
        if (!title || title->empty())
            continue;
        // The tab is compared by element and not by title, so two tabs with equal titles are not
        // both marked. A null selfNaming marks none.
        tabs.push_back(
            {*title, selfNaming && platform::isSameElement(selfNaming, entry), true, entry});
    }
    return tabs;
}

std::optional<WindowMenuReader::Row> WindowMenuReader::readRow(const AXElementRef& item) {
    auto title = readStringAttribute(item, ax::titleAttribute);
    if (!title || title->empty())
        return std::nullopt;
    auto self = findSelfNamingItem(item);
    Row row;
    row.title = *title;
    row.isMinimized = readStringAttribute(item, ax::menuItemMarkCharAttribute) == minimizedMark;
    // The title stays that of the outer item even when the element is its submenu entry.
    row.element = self ? self : item;
    row.tabs = readSubmenuTabs(item, self);
    return row;
}

std::vector<WindowMenuReader::Row>
WindowMenuReader::readWindowRows(const AXElementRef& application,
                                 const std::vector<std::string>& windowTitles) {
    if (!platform::accessibility().menuItemsNameTheirActions()) {
        if (windowTitles.empty())
            return {};
        std::vector<Row> rows;
        if (auto menu = findMenuNamingWindows(application, windowTitles))
            for (auto& item : readChildren(menu))
                if (namesWindow(item, windowTitles))
                    if (auto row = readRow(item))
                        rows.push_back(std::move(*row));
        return rows;
    }
    auto menu = findWindowMenu(application);
    if (!menu)
        return {};
    auto items = readChildren(menu);
    std::vector<MenuRow> menuRows;
    // Adds one entry for every item, even an unusable one, because the picked indices are used on
    // items below.
    for (auto& item : items) {
        MenuRow row;
        row.identifier = readStringAttribute(item, ax::identifierAttribute);
        auto title = readStringAttribute(item, ax::titleAttribute);
        // Covers more than real separators: an item without a title or with another role counts as
        // one too.
        row.isSeparator = !(hasRole(item, ax::menuItemRole) && title && !title->empty());
        row.namesItselfInSubmenu = findSelfNamingItem(item) != nullptr;
        menuRows.push_back(std::move(row));
    }
    std::vector<Row> rows;
    for (auto index : pickWindowRowIndices(menuRows))
        if (auto row = readRow(items[index]))
            rows.push_back(std::move(*row));
    return rows;
}

} // namespace bridges
