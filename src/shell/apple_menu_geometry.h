#pragma once

#include <optional>
#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop/window_server.h"
#include "platform/geometry.h"
#include "platform/plist/property_list.h"

namespace shell {

using SpaceSet = std::set<platform::SpaceID>;

// Where the Apple-menu title of each menu bar now shown lies, in screen coordinates. The
// menu-bar windows come from the window server's list and are cached; only the cached windows
// are asked about on the usual path, and the whole list is scanned again at most once a second.
struct AppleMenuGeometry {
    struct MenuBarWindow {
        platform::WindowID id = 0;
        std::optional<SpaceSet> spaces;
        bool wasOnScreen = false;
        friend bool operator==(const MenuBarWindow&, const MenuBarWindow&) = default;
    };

    struct WindowBounds {
        std::vector<platform::Rect> rects;
        bool stale = false;
    };

    // The state kept between calls, for the installed system. The overlay controller resets
    // both when screens, Spaces or the active application change.
    static std::vector<MenuBarWindow>& menuBarWindowCache();
    static std::optional<platform::SteadyTime>& lastMenuBarRescan();

    // One rectangle per menu bar now shown, in the cached window-list order. Main thread.
    static std::vector<platform::Rect> appleMenuTitleRects();

    static SpaceSet visibleMenuBarSpaces(const SpaceSet& activeSpaces);
    static std::vector<platform::Rect> menuBarFrames(const std::optional<SpaceSet>& activeSpaces);
    static WindowBounds menuBarWindowBounds(const std::optional<SpaceSet>& activeSpaces);
    // The cached windows to ask about, in cache order; they stay in the cache.
    static std::vector<const MenuBarWindow*>
    visibleMenuBarWindows(const std::vector<MenuBarWindow>& cache,
                          const std::optional<SpaceSet>& activeSpaces);
    static bool shouldRescanMenuBarWindows();
    static std::vector<MenuBarWindow> scanMenuBarWindows();
    static std::optional<MenuBarWindow> menuBarWindowFromInfo(const platform::PlistValue& info);
};

} // namespace shell
