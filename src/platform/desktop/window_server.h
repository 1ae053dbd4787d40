#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/geometry.h"
#include "platform/plist/property_list.h"

namespace platform {

// Posted on the workspace notification centre.
inline const std::string activeSpaceChangedNotification =
    "NSWorkspaceActiveSpaceDidChangeNotification";
inline const std::string applicationActivatedNotification =
    "NSWorkspaceDidActivateApplicationNotification";

// Keys of one window-list entry.
namespace window_info {
inline constexpr std::string_view ownerName = "kCGWindowOwnerName";
inline constexpr std::string_view layer = "kCGWindowLayer";
inline constexpr std::string_view number = "kCGWindowNumber";
inline constexpr std::string_view isOnscreen = "kCGWindowIsOnscreen";
inline constexpr std::string_view bounds = "kCGWindowBounds";
} // namespace window_info

// Options of a window-list query.
namespace window_list_option {
inline constexpr std::uint32_t all = 0;
inline constexpr std::uint32_t includingWindow = 8;
} // namespace window_list_option

// Keys of the window levels.
namespace window_level_key {
inline constexpr int mainMenu = 8;
inline constexpr int status = 9;
} // namespace window_level_key

using WindowID = std::uint32_t;
using ConnectionID = std::uint32_t;
using SpaceID = std::uint64_t;

// The window server's functions that are looked up by name; each may be missing.
using MainConnectionIDFunction = std::function<ConnectionID()>;
using CopySpacesFunction = std::function<std::optional<PlistValue>(ConnectionID, std::uint32_t)>;
using CopySpacesForWindowsFunction =
    std::function<std::optional<PlistValue>(ConnectionID, std::uint32_t, const PlistValue&)>;
using IsMenuBarVisibleOnSpaceFunction = std::function<int(ConnectionID, SpaceID)>;
using WindowServerSymbol =
    std::variant<std::monostate, MainConnectionIDFunction, CopySpacesFunction,
                 CopySpacesForWindowsFunction, IsMenuBarVisibleOnSpaceFunction>;

// The window server: its list of windows, in front-to-back order, with bounds in its global
// space (origin at the top-left corner of the first screen, y downward).
class WindowServer {
public:
    virtual ~WindowServer() = default;
    // An array of dictionaries (the window_info keys), or none when the query fails. Option 0
    // lists every window; option 8 only the given window (an empty array when it is gone).
    virtual std::optional<PlistValue> copyWindowInfo(std::uint32_t option, WindowID window) = 0;
    // One of the functions named "CGSMainConnectionID", "CGSCopySpaces",
    // "CGSCopySpacesForWindows" and "CGSIsMenuBarVisibleOnSpace"; monostate when missing.
    virtual WindowServerSymbol lookupSymbol(std::string_view name) = 0;
};

WindowServer& windowServer();

// One window-list entry with the window_info keys.
PlistValue windowInfoEntry(WindowID number, const std::string& ownerName, std::int64_t layer,
                           bool onScreen, const Rect& bounds);
// The owner and level of menu-bar windows.
inline const std::string menuBarOwnerName = "Window Server";
inline constexpr std::int32_t mainMenuWindowLevel = 24;
inline constexpr std::int32_t statusWindowLevel = 25;
// The window level for a level key; the levels are the same on every system.
std::int32_t windowLevelForKey(int key);

// A rectangle from a dictionary with the number entries X, Y, Width and Height.
std::optional<Rect> rectFromDictionary(const PlistValue& dictionary);
PlistValue dictionaryFromRect(const Rect& rect);

} // namespace platform
