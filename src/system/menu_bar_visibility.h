#pragma once

#include <optional>
#include <set>

#include "platform/desktop/window_server.h"

namespace bridges {

// Which Spaces show a window, and whether the menu bar shows on a Space, through the window
// server's functions looked up by name once.
struct MenuBarVisibility {
    // Either all four lookups succeeded and the record holds the connection and the three
    // functions, or it holds connection 0 and no functions.
    struct WindowServerFunctions {
        platform::ConnectionID connection = 0;
        platform::CopySpacesFunction copySpaces;
        platform::CopySpacesForWindowsFunction copySpacesForWindows;
        platform::IsMenuBarVisibleOnSpaceFunction isMenuBarVisibleOnSpace;
        bool found() const { return static_cast<bool>(copySpaces); }
    };

    // Looked up on first use, once for the installed system.
    static const WindowServerFunctions& windowServerFunctions();
    // The Space numbers of a window-server answer; none unless it is an array of integers.
    static std::optional<std::set<platform::SpaceID>>
    spaceNumbers(const std::optional<platform::PlistValue>& answer);
    static std::optional<std::set<platform::SpaceID>>
    readSpacesForWindow(platform::WindowID window);
    // Only meaningful when the functions were found. Main thread.
    static bool isMenuBarVisibleOnSpace(platform::SpaceID space);
};

} // namespace bridges
