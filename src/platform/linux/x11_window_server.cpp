/*
 * Presents X11 docks and root-window properties as menu bars, Spaces and window information, and
 * announces changes of the Space and the active application. The constructor selects the root's
 * events, adds a listener and reads the starting state; from then on handle passes events to the
 * reader concerned. The readers keep the docks, the desktops and the active window, and menuBars,
 * spacesOf and the functions from lookupSymbol answer from that state. Announcements go through
 * the queue, while docksChanged_ is called directly.
 */
#include "platform/linux/x11_window_server.h"

#include <QGuiApplication>
#include <QScreen>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cmath>

#include "platform/linux/qt_screens.h"

namespace platform::linux_desktop {

namespace {
// In the units of the screen geometry, after division by the pixel ratio; for screens with no dock
// along the top.
constexpr double syntheticBarHeight = 24;
// The value of _NET_WM_DESKTOP for a window that shows on all desktops.
constexpr long allDesktops = 0xFFFFFFFF;
constexpr ConnectionID connectionID = 1;
} // namespace

X11WindowServer::X11WindowServer(X11Display& x11, MainQueue& queue,
                                 WorkspaceNotificationCenter& workspace)
    : x11_(x11), queue_(queue), workspace_(workspace) {
    if (!x11_.display())
        return;
    // Selecting and listening come before the first reads, so a change made during them still
    // brings an event and is read again.
    x11_.selectInput(x11_.root(), PropertyChangeMask | SubstructureNotifyMask);
    listener_ = x11_.addListener([this](XEvent& event) { handle(event); });
    // Both the root's children and the client list are walked: a framed client is not a child of
    // the root, and a dock that the window manager does not manage may be missing from its list.
    // Meeting a window twice is harmless.
    for (auto window : x11_.topLevels())
        consider(window);
    readClientList();
    readDesktops();
    readActiveWindow();
}

X11WindowServer::~X11WindowServer() {
    // Tokens start at 1, so 0 means that no listener was added. The listener captures this and
    // must not outlive it.
    if (listener_)
        x11_.removeListener(listener_);
}

// Posting lets a reader finish updating its fields before observers look at them; readActiveWindow
// may announce twice in one run. The name is copied because it is used after the caller has
// returned.
void X11WindowServer::announce(const std::string& name) {
    // The queue is destroyed before the centre, and drops what it has not run.
    queue_.post([&workspace = workspace_, name] { workspace.post(name); });
}

// Sorts a window into docks_ or notDocks_, and refreshes it if it is a known dock. A window in
// notDocks_ is not asked for its type again until it is mapped or destroyed, which saves a request
// for each client whenever the list changes.
void X11WindowServer::consider(Window window) {
    if (docks_.contains(window)) {
        updateDock(window);
        return;
    }
    if (notDocks_.contains(window))
        return;
    auto types = x11_.cardinals(window, x11_.atom("_NET_WM_WINDOW_TYPE"), XA_ATOM);
    long dock = static_cast<long>(x11_.atom("_NET_WM_WINDOW_TYPE_DOCK"));
    // A window may name several types in order of preference, so the whole list is searched. A
    // missing property or a window that is gone counts as no dock.
    if (!types || std::find(types->begin(), types->end(), dock) == types->end()) {
        notDocks_.insert(window);
        return;
    }
    // The entry goes in first because updateDock ignores windows that are not in docks_. Events
    // are selected before the place is read, so a move in between is still reported.
    docks_[window] = Dock{};
    x11_.selectInput(window, StructureNotifyMask | PropertyChangeMask);
    updateDock(window);
    // It may have been mapped before it was watched.
    if (docksChanged_)
        docksChanged_();
}

void X11WindowServer::updateDock(Window window) {
    auto it = docks_.find(window);
    if (it == docks_.end())
        return;
    auto place = x11_.place(window);
    if (!place) {
        // The window can vanish between its event and this request. Callers therefore cannot count
        // on the entry still being there after updateDock.
        docks_.erase(it);
        return;
    }
    it->second.native = {static_cast<double>(place->x), static_cast<double>(place->y),
                         static_cast<double>(place->width), static_cast<double>(place->height)};
    it->second.viewable = place->viewable;
    it->second.topLevel = place->topLevel;
    auto desktop = x11_.cardinals(window, x11_.atom("_NET_WM_DESKTOP"), XA_CARDINAL);
    // A 32-bit item in a 64-bit long may arrive sign-extended; the mask turns -1 into 0xFFFFFFFF,
    // which then equals allDesktops. A dock without the property also counts as being on all
    // desktops.
    it->second.desktop = desktop && !desktop->empty() ? (*desktop)[0] & 0xFFFFFFFF : allDesktops;
}

// When a frame moves, the event names the frame and not the dock inside it; this finds the dock by
// the topLevel that updateDock stored.
std::optional<Window> X11WindowServer::dockHeldBy(Window topLevel) const {
    for (auto& [window, dock] : docks_)
        if (dock.topLevel == topLevel)
            return window;
    return std::nullopt;
}

// Window identifiers can be reused, so an entry left in either collection would pass its verdict
// on to an unrelated new window.
void X11WindowServer::forget(Window window) {
    docks_.erase(window);
    notDocks_.erase(window);
}

// Only adds or refreshes. A dock missing from the list is kept, since it may have been found among
// the root's children.
void X11WindowServer::readClientList() {
    auto clients = x11_.cardinals(x11_.root(), x11_.atom("_NET_CLIENT_LIST"), XA_WINDOW);
    if (!clients)
        return;
    for (long client : *clients)
        consider(static_cast<Window>(client));
}

void X11WindowServer::readDesktops() {
    auto count = x11_.cardinals(x11_.root(), x11_.atom("_NET_NUMBER_OF_DESKTOPS"), XA_CARDINAL);
    auto current = x11_.cardinals(x11_.root(), x11_.atom("_NET_CURRENT_DESKTOP"), XA_CARDINAL);
    std::optional<Desktops> desktops;
    if (count && !count->empty() && current && !current->empty()) {
        long total = (*count)[0] & 0xFFFFFFFF;
        // This runs at every desktop switch, so the last count logged is remembered and the same
        // excess is not logged each time.
        if (total > maximumDesktops && total != loggedDesktopCount_) {
            loggedDesktopCount_ = total;
            x11_.log().write("X11: _NET_NUMBER_OF_DESKTOPS is " + std::to_string(total) +
                             "; only the first " + std::to_string(maximumDesktops) +
                             " desktops count as Spaces");
        }
        // The property can hold any number; the cap bounds the list that spacesOf builds. With a
        // count of 4, a current desktop of 3 is accepted and 4 is not.
        total = std::min(total, maximumDesktops);
        long shown = (*current)[0] & 0xFFFFFFFF;
        // A current desktop that is not one of those counted tells nothing about Spaces.
        if (shown < total)
            desktops = Desktops{total, shown};
    }
    // The count and the current desktop each bring their own event, so a second read may find
    // nothing new and must stay silent.
    if (desktops == desktops_)
        return;
    desktops_ = desktops;
    announce(activeSpaceChangedNotification);
}

void X11WindowServer::readActiveWindow() {
    auto active = x11_.cardinals(x11_.root(), x11_.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW);
    Window window = active && !active->empty() ? static_cast<Window>((*active)[0]) : None;
    // Selected so that changes of the window's _NET_WM_STATE reach handle, and before that state
    // is read, so that none is missed in between. Events of windows active earlier may still
    // arrive; handle compares them with activeWindow_.
    if (window != activeWindow_ && window != None)
        x11_.selectInput(window, PropertyChangeMask);
    activeWindow_ = window;
    std::optional<long> pid;
    bool fullScreen = false;
    if (window != None) {
        auto pids = x11_.cardinals(window, x11_.atom("_NET_WM_PID"), XA_CARDINAL);
        if (pids && !pids->empty())
            pid = (*pids)[0];
        auto states = x11_.cardinals(window, x11_.atom("_NET_WM_STATE"), XA_ATOM);
        long full = static_cast<long>(x11_.atom("_NET_WM_STATE_FULLSCREEN"));
        fullScreen = states && std::find(states->begin(), states->end(), full) != states->end();
    }
    // Compared by process: moving between two windows of one program announces nothing. No active
    // window and a window without _NET_WM_PID both count as no process.
    if (pid != activePid_) {
        activePid_ = pid;
        announce(applicationActivatedNotification);
    }
    if (fullScreen != activeFullScreen_) {
        activeFullScreen_ = fullScreen;
        // Going full screen or back changes whether the Space shows a menu bar.
        announce(activeSpaceChangedNotification);
    }
}

void X11WindowServer::handle(XEvent& event) {
    switch (event.type) {
    case PropertyNotify: {
        Atom name = event.xproperty.atom;
        if (event.xproperty.window == x11_.root()) {
            if (name == x11_.atom("_NET_CURRENT_DESKTOP") ||
                name == x11_.atom("_NET_NUMBER_OF_DESKTOPS"))
                readDesktops();
            else if (name == x11_.atom("_NET_ACTIVE_WINDOW"))
                readActiveWindow();
            else if (name == x11_.atom("_NET_CLIENT_LIST"))
                readClientList();
        } else if (event.xproperty.window == activeWindow_ && name == x11_.atom("_NET_WM_STATE")) {
            // Repeats the whole read; its comparisons keep quiet about whatever has not changed.
            readActiveWindow();
        } else if (docks_.contains(event.xproperty.window) &&
                   name == x11_.atom("_NET_WM_DESKTOP")) {
            // The desktop matters to spacesOf only; menuBars does not look at it.
            updateDock(event.xproperty.window);
        }
        break;
    }
    case MapNotify: {
        Window window = event.xmap.window;
        // The type may have been set after the window was first seen, so the earlier verdict is
        // dropped and the type read again.
        notDocks_.erase(window);
        consider(window);
        // Needed for a known dock that is mapped again, which consider only refreshes. The test
        // comes after consider because the dock may have been dropped there.
        if (docks_.contains(window) && docksChanged_)
            docksChanged_();
        break;
    }
    case UnmapNotify:
        // An unmapped dock stays in docks_ with viewable false, so menuBars passes over it until
        // it is mapped again.
        if (docks_.contains(event.xunmap.window)) {
            updateDock(event.xunmap.window);
            if (docksChanged_)
                docksChanged_();
        }
        break;
    case ConfigureNotify: {
        // A dock moves or restacks itself, or a window manager moves or restacks its frame.
        auto dock = docks_.contains(event.xconfigure.window)
                        ? std::optional(event.xconfigure.window)
                        : dockHeldBy(event.xconfigure.window);
        if (dock) {
            updateDock(*dock);
            if (docksChanged_)
                docksChanged_();
        }
        break;
    }
    case ReparentNotify:
        // A window manager has taken the dock into a frame, or given it back.
        if (docks_.contains(event.xreparent.window)) {
            updateDock(event.xreparent.window);
            if (docksChanged_)
                docksChanged_();
        }
        break;
    case DestroyNotify: {
        // Noted before forget erases the entry that tells it.
        bool wasDock = docks_.contains(event.xdestroywindow.window);
        forget(event.xdestroywindow.window);
        if (wasDock && docksChanged_)
            docksChanged_();
        break;
    }
    default:
        break;
    }
}

// Gives one bar for each screen: the widest viewable dock along its top edge, else a synthetic
// strip.
std::vector<X11WindowServer::MenuBar> X11WindowServer::menuBars() {
    std::vector<MenuBar> bars;
    double ratio = desktop::pixelRatio();
    auto screens = desktop::orderedScreens();
    // Drops the identifiers of screens that are gone. nextBarId_ does not go back, so a new screen
    // does not inherit one.
    std::erase_if(barIds_, [&](auto& entry) {
        return std::find(screens.begin(), screens.end(), entry.first) == screens.end();
    });
    for (auto* screen : screens) {
        Rect geometry = desktop::geometry(screen);
        // Points into docks_, which must not change while a screen is being matched.
        const std::pair<const Window, Dock>* best = nullptr;
        for (auto& entry : docks_) {
            auto& dock = entry.second;
            // Docks are kept in X11 pixels and screens in logical units. At a ratio of 2, a dock
            // of 3840 by 64 pixels becomes 1920 by 32.
            double x = dock.native.x / ratio, y = dock.native.y / ratio;
            double w = dock.native.width / ratio, h = dock.native.height / ratio;
            // The height test keeps out a side panel that starts at the top: on a screen 1080
            // high, one of 48 by 1080 fails, while a bar 32 high passes.
            bool alongTop = std::abs(y - geometry.y) <= 1 && h < geometry.height / 2;
            // The dock's middle decides its screen, and the right edge is excluded, so a dock
            // centred on the border of two screens belongs to one of them.
            bool onScreen = x + w / 2 >= geometry.minX() && x + w / 2 < geometry.maxX();
            if (dock.viewable && alongTop && onScreen &&
                (!best || w > best->second.native.width / ratio))
                best = &entry;
        }
        if (best) {
            auto& n = best->second.native;
            bars.push_back({static_cast<WindowID>(best->first),
                            desktop::toWindowServer(
                                {n.x / ratio, n.y / ratio, n.width / ratio, n.height / ratio}),
                            true});
            continue;
        }
        // A screen already known keeps its identifier, so its synthetic bar is the same window
        // from call to call.
        auto [it, added] = barIds_.try_emplace(screen, nextBarId_);
        if (added)
            ++nextBarId_;
        bars.push_back(
            {it->second,
             desktop::toWindowServer({geometry.x, geometry.y, geometry.width, syntheticBarHeight}),
             true});
    }
    return bars;
}

// Moves a point just below a bar up to the bar's lower edge. With the edge at 24 and the point at
// 30, below is 6, and y drops by 6 if the gap allows that much. A point inside the bar gives a
// negative distance and stays put.
Point X11WindowServer::menuOrigin(Point qt) {
    auto at = desktop::toWindowServer({qt.x, qt.y, 0, 0});
    for (auto& bar : menuBars()) {
        double below = at.y - bar.bounds.maxY();
        if (at.x >= bar.bounds.minX() && at.x < bar.bounds.maxX() && below >= 0 &&
            below <= menuBarPopUpGap)
            return {qt.x, qt.y - below};
    }
    return qt;
}

// Only includingWindow narrows the list to one window; an identifier that matches no bar then
// gives an empty array, not none.
std::optional<PlistValue> X11WindowServer::copyWindowInfo(std::uint32_t option, WindowID window) {
    PlistValue::Array list;
    for (auto& bar : menuBars())
        if (option != window_list_option::includingWindow || bar.id == window)
            list.push_back(windowInfoEntry(bar.id, menuBarOwnerName, mainMenuWindowLevel,
                                           bar.onScreen, bar.bounds));
    return PlistValue::array(std::move(list));
}

std::optional<PlistValue> X11WindowServer::spacesOf(WindowID window) {
    if (!desktops_)
        return std::nullopt;
    // Only windows that menuBars reports at this moment have Spaces; any other identifier gives
    // none.
    auto bars = menuBars();
    auto bar = std::find_if(bars.begin(), bars.end(), [&](auto& b) { return b.id == window; });
    if (bar == bars.end())
        return std::nullopt;
    PlistValue::Array spaces;
    // A bar without a dock entry, or a dock on all desktops, is reported on every Space: 1, 2 and
    // 3 for a count of 3. A dock on desktop 2 is reported on Space 3 alone.
    auto dock = docks_.find(static_cast<Window>(window));
    if (dock != docks_.end() && dock->second.desktop != allDesktops) {
        spaces.push_back(PlistValue::integer(dock->second.desktop + 1));
    } else {
        for (long d = 0; d < desktops_->count; ++d)
            spaces.push_back(PlistValue::integer(d + 1));
    }
    return PlistValue::array(std::move(spaces));
}

// The functions returned capture this where they need state, so they must not be called once the
// server object is gone. An unknown name gives an empty symbol.
WindowServerSymbol X11WindowServer::lookupSymbol(std::string_view name) {
    if (name == "CGSMainConnectionID")
        return MainConnectionIDFunction([] { return connectionID; });
    if (name == "CGSCopySpaces")
        return CopySpacesFunction([this](ConnectionID, std::uint32_t) -> std::optional<PlistValue> {
            // Space identifiers are desktop numbers plus one.
            if (!desktops_)
                return std::nullopt;
            return PlistValue::array({PlistValue::integer(desktops_->current + 1)});
        });
    if (name == "CGSCopySpacesForWindows")
        return CopySpacesForWindowsFunction(
            [this](ConnectionID, std::uint32_t,
                   const PlistValue& windows) -> std::optional<PlistValue> {
                auto* array = windows.asArray();
                // Takes exactly one window: an empty list, several windows or a value that is no
                // integer gives none.
                if (!array || array->size() != 1 || !array->front().asInteger())
                    return std::nullopt;
                return spacesOf(static_cast<WindowID>(*array->front().asInteger()));
            });
    if (name == "CGSIsMenuBarVisibleOnSpace")
        return IsMenuBarVisibleOnSpaceFunction([this](ConnectionID, SpaceID space) {
            // Full screen is known for the active window only, so only the current Space can
            // answer 0. With current desktop 1 that is Space 2; with no desktops known, every
            // Space answers 1.
            bool current = desktops_ && space == static_cast<SpaceID>(desktops_->current + 1);
            return current && activeFullScreen_ ? 0 : 1;
        });
    return {};
}

} // namespace platform::linux_desktop
