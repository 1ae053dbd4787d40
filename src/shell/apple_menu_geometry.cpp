/*
 * Works out where the title area of each visible menu bar lies. The Spaces now shown are narrowed
 * to those with a visible menu bar, the cached windows on them are asked for their current bounds,
 * and the results are flipped into screen coordinates. A stale cache triggers a full scan of the
 * window list, limited in rate. The cache and the time of the last scan are kept per
 * platform::System and used here without a lock.
 */
#include "shell/apple_menu_geometry.h"

#include <algorithm>
#include <chrono>

#include "platform/desktop/screens.h"
#include "platform/system.h"
#include "system/menu_bar_visibility.h"

namespace shell {

using bridges::MenuBarVisibility;
using platform::PlistValue;
using platform::Rect;

namespace {

constexpr double appleMenuTitleWidth = 44;
constexpr std::uint32_t shownSpacesMask = 0x10007;

struct GeometryState {
    std::vector<AppleMenuGeometry::MenuBarWindow> cache;
    std::optional<platform::SteadyTime> lastRescan;
};

GeometryState& state() {
    return platform::System::current().sharedInstance<GeometryState>(
        [] { return std::make_unique<GeometryState>(); });
}

// The Spaces shown on the displays, when the window server says.
std::optional<SpaceSet> shownSpaces() {
    auto& functions = MenuBarVisibility::windowServerFunctions();
    if (!functions.found())
        return std::nullopt;
    return MenuBarVisibility::spaceNumbers(
        functions.copySpaces(functions.connection, shownSpacesMask));
}

} // namespace

std::vector<AppleMenuGeometry::MenuBarWindow>& AppleMenuGeometry::menuBarWindowCache() {
    return state().cache;
}

std::optional<platform::SteadyTime>& AppleMenuGeometry::lastMenuBarRescan() {
    return state().lastRescan;
}

std::vector<Rect> AppleMenuGeometry::appleMenuTitleRects() {
    // No value means the Spaces are unknown, and the windows are then chosen by wasOnScreen. An
    // empty set means that no shown Space has a visible menu bar, so there is nothing to return.
    std::optional<SpaceSet> activeSpaces;
    if (auto shown = shownSpaces()) {
        activeSpaces = visibleMenuBarSpaces(*shown);
        if (activeSpaces->empty())
            return {};
    }
    std::vector<Rect> rects;
    for (auto& frame : menuBarFrames(activeSpaces))
        rects.push_back({frame.minX(), frame.minY(), appleMenuTitleWidth, frame.height + 1});
    return rects;
}

SpaceSet AppleMenuGeometry::visibleMenuBarSpaces(const SpaceSet& activeSpaces) {
    SpaceSet visible;
    for (auto space : activeSpaces)
        if (MenuBarVisibility::isMenuBarVisibleOnSpace(space))
            visible.insert(space);
    return visible;
}

std::vector<Rect> AppleMenuGeometry::menuBarFrames(const std::optional<SpaceSet>& activeSpaces) {
    auto frames = platform::screens().frames();
    if (frames.empty())
        return {};
    // The top of the first screen is the reference for the flip. With a top of 900, a window at y
    // 0 and 24 high ends up at 900 - 24 = 876.
    double topY = frames.front().maxY();
    auto [rects, stale] = menuBarWindowBounds(activeSpaces);
    // The order of the tests matters: shouldRescanMenuBarWindows() records the time when it
    // agrees, so asking it with a fresh cache would use up the allowance.
    if (stale && shouldRescanMenuBarWindows()) {
        menuBarWindowCache() = scanMenuBarWindows();
        // The stale flag of this second reading is ignored; if the cache is still incomplete, the
        // next call finds out and tries again once the second has passed.
        rects = menuBarWindowBounds(activeSpaces).rects;
    }
    std::vector<Rect> converted;
    for (auto& r : rects)
        converted.push_back({r.minX(), topY - r.maxY(), r.width, r.height});
    return converted;
}

// Asks the window server about each chosen window. The result is stale when the cache is empty, a
// window gives no usable answer, or a shown Space has no answering window.
AppleMenuGeometry::WindowBounds
AppleMenuGeometry::menuBarWindowBounds(const std::optional<SpaceSet>& activeSpaces) {
    auto& cache = menuBarWindowCache();
    WindowBounds result{{}, cache.empty()};
    // The windows whose Spaces count as covered; a window may be on every one of many Spaces,
    // so their Spaces are looked up, not merged, and each tick costs the same however many.
    std::vector<const MenuBarWindow*> answered;
    auto& server = platform::windowServer();
    for (auto* window : visibleMenuBarWindows(cache, activeSpaces)) {
        auto answer =
            server.copyWindowInfo(platform::window_list_option::includingWindow, window->id);
        auto* array = answer ? answer->asArray() : nullptr;
        bool dictionaries =
            array && std::all_of(array->begin(), array->end(),
                                 [](const PlistValue& v) { return v.asDictionary() != nullptr; });
        if (!dictionaries || array->empty()) {
            result.stale = true;
            continue;
        }
        auto& info = array->front();
        // Counted before the on-screen test, so a window that is off screen yields no rectangle
        // but still covers its Spaces and causes no rescan.
        answered.push_back(window);
        auto* onScreen = info.find(platform::window_info::isOnscreen);
        auto* bounds = info.find(platform::window_info::bounds);
        if (onScreen && onScreen->asBoolean() && *onScreen->asBoolean() && bounds &&
            bounds->asDictionary())
            if (auto rect = platform::rectFromDictionary(*bounds))
                result.rects.push_back(*rect);
    }
    if (activeSpaces) {
        auto covered = [&](platform::SpaceID space) {
            return std::any_of(answered.begin(), answered.end(), [&](const MenuBarWindow* w) {
                return w->spaces && w->spaces->contains(space);
            });
        };
        // With Spaces 1 and 5 active and answers only from windows on 1, Space 5 is uncovered and
        // the result is stale. A window whose Spaces are unknown covers none.
        result.stale =
            result.stale || !std::all_of(activeSpaces->begin(), activeSpaces->end(), covered);
    }
    return result;
}

// A window passes when it shares a Space with the active set. If either side is unknown, the
// on-screen flag recorded at the last scan decides. The pointers refer into the cache and end with
// it, so they must not be kept across a rescan.
std::vector<const AppleMenuGeometry::MenuBarWindow*>
AppleMenuGeometry::visibleMenuBarWindows(const std::vector<MenuBarWindow>& cache,
                                         const std::optional<SpaceSet>& activeSpaces) {
    std::vector<const MenuBarWindow*> visible;
    for (auto& window : cache) {
        bool passes;
        if (activeSpaces && window.spaces)
            passes = std::any_of(activeSpaces->begin(), activeSpaces->end(),
                                 [&](platform::SpaceID s) { return window.spaces->contains(s); });
        else
            passes = window.wasOnScreen;
        if (passes)
            visible.push_back(&window);
    }
    return visible;
}

// Agreeing also starts a new interval: after a yes at 10.0 s, a call at 10.4 s is refused and one
// at 11.0 s agrees. A refusal leaves the time alone, so frequent calls don't postpone the next
// scan.
bool AppleMenuGeometry::shouldRescanMenuBarWindows() {
    auto now = platform::steadyNow();
    auto& last = lastMenuBarRescan();
    if (last && now - *last < std::chrono::seconds(1))
        return false;
    last = now;
    return true;
}

std::vector<AppleMenuGeometry::MenuBarWindow> AppleMenuGeometry::scanMenuBarWindows() {
    auto answer = platform::windowServer().copyWindowInfo(platform::window_list_option::all, 0);
    auto* array = answer ? answer->asArray() : nullptr;
    // One entry that isn't a dictionary discards the whole list, which leaves the cache empty and
    // therefore stale.
    if (!array || !std::all_of(array->begin(), array->end(),
                               [](const PlistValue& v) { return v.asDictionary() != nullptr; }))
        return {};
    std::vector<MenuBarWindow> windows;
    for (auto& info : *array)
        if (auto window = menuBarWindowFromInfo(info))
            windows.push_back(*window);
    return windows;
}

// Accepts only windows that the window server itself owns at the main menu's level; an entry
// lacking any of the owner, layer or number is dropped.
std::optional<AppleMenuGeometry::MenuBarWindow>
AppleMenuGeometry::menuBarWindowFromInfo(const PlistValue& info) {
    auto* owner = info.find(platform::window_info::ownerName);
    if (!owner || !owner->asString() || *owner->asString() != "Window Server")
        return std::nullopt;
    auto* layer = info.find(platform::window_info::layer);
    auto mainMenuLevel = platform::windowLevelForKey(platform::window_level_key::mainMenu);
    if (!layer || !layer->asInteger() || *layer->asInteger() != mainMenuLevel)
        return std::nullopt;
    auto* number = info.find(platform::window_info::number);
    if (!number || !number->asInteger())
        return std::nullopt;
    auto id = static_cast<platform::WindowID>(*number->asInteger());
    auto* onScreen = info.find(platform::window_info::isOnscreen);
    // A missing flag counts as off screen.
    bool wasOnScreen = onScreen && onScreen->asBoolean() && *onScreen->asBoolean();
    return MenuBarWindow{id, MenuBarVisibility::readSpacesForWindow(id), wasOnScreen};
}

} // namespace shell
