#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop/accessibility.h"

namespace bridges {

// The windows and tabs of another application, read through its accessibility interface in the
// order and with the titles of its own Window menu where it has one, and the way to bring one
// forward. Main thread only.
struct ApplicationWindows {
    ApplicationWindows() = delete;

    struct Tab {
        std::string title;
        bool isCurrent = false;
        // Pressing the element also brings the window forward (tabs of a Window-menu submenu);
        // a tab-bar button's window must be raised first.
        bool bringsItsWindowForward = false;
        platform::AXElementRef element;
    };

    struct Window {
        // How to bring the window forward: raise its element, or press a Window-menu item.
        struct Action {
            enum class Kind { window, menuItem };
            Kind kind = Kind::window;
            platform::AXElementRef element;
            static Action window(platform::AXElementRef element) {
                return {Kind::window, std::move(element)};
            }
            static Action menuItem(platform::AXElementRef element) {
                return {Kind::menuItem, std::move(element)};
            }
        };
        std::string title;
        bool isMinimized = false;
        Action action;
        std::vector<Tab> tabs;
    };

    // The window elements seen for each process, kept for the run so that windows the
    // interface stops listing (on another desktop) are found again. A key is present only while
    // its list is not empty.
    using RememberedWindows = std::map<std::int32_t, platform::AXElements>;
    static RememberedWindows& rememberedWindows();

    static std::vector<Window> listWindows(std::int32_t processIdentifier);
    // Un-minimises first when needed, then raises the window or presses its menu item. The
    // results are not examined.
    static void bringForward(bool isMinimized, const Window::Action& action);

    static std::vector<Window> readAXWindows(const platform::AXElementRef& application);
    // The list followed by the main and the focused window, each unless already in it.
    static platform::AXElements addMainAndFocusedWindows(const platform::AXElementRef& application,
                                                         platform::AXElements list);
    static void rememberWindows(const std::vector<Window>& windows, std::int32_t processIdentifier);
    static platform::AXElementRef findRememberedWindow(std::string_view title,
                                                       std::int32_t processIdentifier);
    static platform::AXElements readChildren(const platform::AXElementRef& element);
    static std::vector<Tab> readTabBarTabs(const platform::AXElementRef& window);
};

// The settings page where the user allows the program to control other applications.
inline constexpr std::string_view accessibilitySettingsURL =
    "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility";

// Opens that page with the workspace; a failure is not reported.
void openAccessibilitySettings();

} // namespace bridges
