#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/accessibility.h"
#include "system/application_windows.h"

namespace bridges {

// Reads the window rows of another application's Window menu: their titles (perhaps shortened
// with "…"), minimised marks, the element to press and the tabs of their submenus. Where menu
// items do not name their actions (platform::Accessibility::menuItemsNameTheirActions), the
// Window menu is the first menu, in the same order of search, that lists one of the
// application's windows by title, and its rows are the items that do. Main thread only.
struct WindowMenuReader {
    WindowMenuReader() = delete;

    struct Row {
        std::string title;
        bool isMinimized = false;
        // The row's self-naming submenu entry when it has one, else the row item.
        platform::AXElementRef element;
        std::vector<ApplicationWindows::Tab> tabs;
    };

    // What decides whether a menu item is a window row.
    struct MenuRow {
        std::optional<std::string> identifier;
        bool isSeparator = false;
        bool namesItselfInSubmenu = false;
        friend bool operator==(const MenuRow&, const MenuRow&) = default;
    };

    // windowTitles: the titles of the application's windows; without any, no menu can list
    // them, and the menu bar is not read where menu items do not name their actions.
    static std::vector<Row> readWindowRows(const platform::AXElementRef& application,
                                           const std::vector<std::string>& windowTitles = {});
    static platform::AXElementRef findWindowMenu(const platform::AXElementRef& application);
    // The first menu, searched as findWindowMenu searches, of which an item names a window.
    static platform::AXElementRef findMenuNamingWindows(const platform::AXElementRef& application,
                                                        const std::vector<std::string>& titles);
    static std::vector<std::size_t> pickWindowRowIndices(const std::vector<MenuRow>& rows);
    static std::optional<Row> readRow(const platform::AXElementRef& item);
    static platform::AXElementRef findSelfNamingItem(const platform::AXElementRef& item);
    static std::vector<ApplicationWindows::Tab>
    readSubmenuTabs(const platform::AXElementRef& item, const platform::AXElementRef& selfNaming);

    static std::optional<std::string> readStringAttribute(const platform::AXElementRef& element,
                                                          std::string_view attribute);
    static platform::AXElementRef readElementAttribute(const platform::AXElementRef& element,
                                                       std::string_view attribute);
    static platform::AXElements readChildren(const platform::AXElementRef& element);
    static platform::AXElements readSubmenuItems(const platform::AXElements& elements);

    // Whether the title s, shortened with "…", matches t: the texts before and after its first
    // "…" are both present, t is at least as long (in characters) and starts and ends with them.
    static bool ellipsisMatch(std::string_view s, std::string_view t);
    // Equal, or one matches the other across its ellipsis.
    static bool titlesMatch(std::string_view a, std::string_view b);
};

} // namespace bridges
