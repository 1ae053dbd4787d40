/*
 * Simulates desktop services with state that a test writes directly and the overridden calls read
 * back. Window queries and Space functions work from the same window list, unless a prepared
 * answer or failure takes precedence. Pointer moves run the handlers whose tokens are still held.
 * Login item calls change the status only on success, and volume reads look up either the longest
 * enclosing folder or an entry of the mounted list.
 */
#include "platform/sim/sim_desktop.h"

#include <algorithm>

namespace platform::sim {

void SimScreens::setFrames(std::vector<Rect> frames) {
    frames_ = std::move(frames);
    // Posted after the frames are stored, so an observer that reads frames() in response gets the
    // new ones.
    center_.post(screenParametersChangedNotification);
}

namespace {
PlistValue info(const SimWindow& window) {
    return windowInfoEntry(window.number, window.ownerName, window.layer, window.onScreen,
                           window.bounds);
}
} // namespace

std::optional<PlistValue> SimWindowServer::copyWindowInfo(std::uint32_t option, WindowID number) {
    // The option is compared for equality, not tested as a bit: any other value takes the
    // full-list path, which ignores the window number and does not filter by onScreen.
    if (option == window_list_option::includingWindow) {
        ++windowQueries;
        if (failingWindows.contains(number))
            return std::nullopt;
        PlistValue::Array list;
        if (auto* w = window(number))
            list.push_back(info(*w));
        return PlistValue::array(std::move(list));
    }
    ++fullListQueries;
    if (failFullList)
        return std::nullopt;
    PlistValue::Array list;
    for (auto& w : windows)
        list.push_back(info(w));
    return PlistValue::array(std::move(list));
}

// The returned functions capture this and read the state when called, so later changes to the
// answers take effect without a new lookup, and the server must outlive them. missingSymbols
// matters only at lookup.
WindowServerSymbol SimWindowServer::lookupSymbol(std::string_view name) {
    ++symbolLookups;
    if (missingSymbols.contains(std::string(name)))
        return {};
    if (name == "CGSMainConnectionID")
        return MainConnectionIDFunction([this] {
            ++mainConnectionCalls;
            return ConnectionID(4711);
        });
    if (name == "CGSCopySpaces")
        return CopySpacesFunction([this](ConnectionID, std::uint32_t) {
            ++copySpacesCalls;
            return activeSpacesAnswer;
        });
    if (name == "CGSCopySpacesForWindows")
        return CopySpacesForWindowsFunction(
            [this](ConnectionID, std::uint32_t,
                   const PlistValue& numbers) -> std::optional<PlistValue> {
                ++copySpacesForWindowsCalls;
                auto* array = numbers.asArray();
                if (!array || array->size() != 1 || !array->front().asInteger())
                    return std::nullopt;
                auto number = static_cast<WindowID>(*array->front().asInteger());
                // A prepared answer wins over the window's own Spaces, even when it is an empty
                // optional, and needs no window of that number.
                if (auto it = spacesAnswers.find(number); it != spacesAnswers.end())
                    return it->second;
                auto* w = window(number);
                if (!w || !w->spaces)
                    return std::nullopt;
                PlistValue::Array spaces;
                for (auto space : *w->spaces)
                    spaces.push_back(PlistValue::integer(static_cast<std::int64_t>(space)));
                return PlistValue::array(std::move(spaces));
            });
    if (name == "CGSIsMenuBarVisibleOnSpace")
        return IsMenuBarVisibleOnSpaceFunction([this](ConnectionID, SpaceID space) {
            ++menuBarVisibleCalls;
            return spacesWithoutMenuBar.contains(space) ? 0 : 1;
        });
    return {};
}

// The reference points into the windows vector, so adding or removing windows can invalidate it;
// the same holds for pointers from window().
SimWindow& SimWindowServer::addMenuBar(WindowID number, Rect bounds,
                                       std::optional<std::set<SpaceID>> spaces) {
    windows.push_back(
        SimWindow{number, menuBarOwnerName, mainMenuWindowLevel, true, bounds, std::move(spaces)});
    return windows.back();
}

SimWindow* SimWindowServer::window(WindowID number) {
    auto it = std::find_if(windows.begin(), windows.end(),
                           [&](const SimWindow& w) { return w.number == number; });
    return it == windows.end() ? nullptr : &*it;
}

void SimWindowServer::removeWindow(WindowID number) {
    std::erase_if(windows, [&](const SimWindow& w) { return w.number == number; });
}

void SimWindowServer::setActiveSpaces(const std::vector<SpaceID>& spaces) {
    PlistValue::Array list;
    for (auto space : spaces)
        list.push_back(PlistValue::integer(static_cast<std::int64_t>(space)));
    activeSpacesAnswer = PlistValue::array(std::move(list));
}

// Only a weak reference is stored: the returned token owns the handler, and dropping it ends the
// monitoring.
std::shared_ptr<void> SimPointer::addGlobalMouseMovedMonitor(Handler handler) {
    auto shared = std::make_shared<Handler>(std::move(handler));
    monitors_.push_back(shared);
    return shared;
}

void SimPointer::moveTo(Point location) {
    location_ = location;
    std::erase_if(monitors_, [](const std::weak_ptr<Handler>& h) { return h.expired(); });
    // Iterates over a copy because a handler may add monitors, which could reallocate monitors_.
    // Locking each entry skips a handler whose token an earlier one dropped, and keeps the running
    // one alive through its call.
    auto current = monitors_;
    for (auto& weak : current)
        if (auto handler = weak.lock())
            (*handler)();
}

std::size_t SimPointer::monitorCount() const {
    return std::count_if(monitors_.begin(), monitors_.end(),
                         [](const std::weak_ptr<Handler>& h) { return !h.expired(); });
}

std::expected<void, Failure> SimLoginItems::registerMainApplication() {
    ++registerCalls;
    if (registerFailure)
        return std::unexpected(*registerFailure);
    status_ = statusAfterRegister;
    return {};
}

std::expected<void, Failure> SimLoginItems::unregisterMainApplication() {
    ++unregisterCalls;
    if (unregisterFailure)
        return std::unexpected(*unregisterFailure);
    status_ = Status::notRegistered;
    return {};
}

namespace {
// With folder "/Volumes/A", "/Volumes/A/x" is inside but "/Volumes/AB" is not, since its next
// character is B. The index is in range: a path that starts with the folder without equalling it
// is longer.
bool isInside(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.starts_with(folder) && (folder.ends_with("/") || path[folder.size()] == '/'));
}
} // namespace

bool SimVolumes::isDiskImage(const std::string& path) {
    return std::ranges::any_of(diskImages,
                               [&](const std::string& folder) { return isInside(path, folder); });
}

std::expected<std::optional<bool>, Failure> SimVolumes::isReadOnly(const std::string& path) {
    const std::string* best = nullptr;
    for (auto& [folder, answer] : volumes) {
        bool inside = isInside(path, folder);
        // With "/" and "/Volumes/A" listed, "/Volumes/A/x" takes the answer of the longer one,
        // which may itself be a failure or no value.
        if (inside && (!best || folder.size() > best->size()))
            best = &folder;
    }
    if (!best)
        return std::optional<bool>(false);
    return volumes.at(*best);
}

std::expected<std::vector<Url>, Failure> SimVolumes::mountedVolumeURLs() {
    ++mountedListings;
    if (!mounted)
        return std::unexpected(mounted.error());
    std::vector<Url> urls;
    for (auto& volume : *mounted)
        urls.push_back(volume.url);
    return urls;
}

// Also null when the listing itself is set to fail, so the single-volume reads then report no such
// volume. The pointer is valid only until mounted changes.
const SimMountedVolume* SimVolumes::find(const Url& volume) const {
    if (!mounted)
        return nullptr;
    for (auto& entry : *mounted)
        if (entry.url == volume)
            return &entry;
    return nullptr;
}

std::expected<std::optional<std::string>, Failure>
SimVolumes::volumeLocalizedName(const Url& volume) {
    if (auto* entry = find(volume))
        return entry->name;
    return std::unexpected(Failure::cocoa(cocoa::fileReadNoSuchFile, "No such volume."));
}

std::expected<std::optional<bool>, Failure> SimVolumes::volumeIsLocal(const Url& volume) {
    if (auto* entry = find(volume))
        return entry->isLocal;
    return std::unexpected(Failure::cocoa(cocoa::fileReadNoSuchFile, "No such volume."));
}

} // namespace platform::sim
