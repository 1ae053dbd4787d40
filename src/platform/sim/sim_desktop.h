#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/desktop/login_items.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/screens.h"
#include "platform/desktop/window_server.h"
#include "platform/files/volumes.h"
#include "platform/notification_center.h"

namespace platform::sim {

// Screens set by the test; changing them posts the screen-parameters notification on the given
// centre.
class SimScreens : public Screens {
public:
    explicit SimScreens(NotificationCenter& center) : center_(center) {}
    std::vector<Rect> frames() const override { return frames_; }
    double backingScaleFactor() const override { return scale_; }
    void setFrames(std::vector<Rect> frames);
    void setBackingScaleFactor(double scale) { scale_ = scale; }

private:
    NotificationCenter& center_;
    std::vector<Rect> frames_{{0, 0, 1512, 982}};
    double scale_ = 1;
};

// One window of the simulated window server. Bounds are in the window server's space.
struct SimWindow {
    WindowID number = 0;
    std::string ownerName;
    std::int64_t layer = 0;
    bool onScreen = true;
    Rect bounds;
    std::optional<std::set<SpaceID>> spaces;
};

// The window list and the Space functions, with counters of every call.
class SimWindowServer : public WindowServer {
public:
    std::optional<PlistValue> copyWindowInfo(std::uint32_t option, WindowID window) override;
    WindowServerSymbol lookupSymbol(std::string_view name) override;

    // A menu bar as the window server lists it: owner "Window Server" at the main-menu level.
    SimWindow& addMenuBar(WindowID number, Rect bounds,
                          std::optional<std::set<SpaceID>> spaces = std::nullopt);
    SimWindow* window(WindowID number);
    void removeWindow(WindowID number);

    // Front to back.
    std::vector<SimWindow> windows;
    // Symbols that the lookup does not find.
    std::set<std::string> missingSymbols;
    // What "CGSCopySpaces" answers; none is a missing answer.
    std::optional<PlistValue> activeSpacesAnswer;
    void setActiveSpaces(const std::vector<SpaceID>& spaces);
    // Spaces on which the menu bar is hidden.
    std::set<SpaceID> spacesWithoutMenuBar;
    // What "CGSCopySpacesForWindows" answers for a window, in place of its Spaces.
    std::map<WindowID, std::optional<PlistValue>> spacesAnswers;
    // Queries about these windows fail (no answer at all).
    std::set<WindowID> failingWindows;
    bool failFullList = false;

    int fullListQueries = 0;
    int windowQueries = 0;
    int copySpacesCalls = 0;
    int copySpacesForWindowsCalls = 0;
    int menuBarVisibleCalls = 0;
    int symbolLookups = 0;
    int mainConnectionCalls = 0;
};

// The pointer, moved by the test.
class SimPointer : public Pointer {
public:
    Point mouseLocation() const override { return location_; }
    std::shared_ptr<void> addGlobalMouseMovedMonitor(Handler handler) override;
    // Moves the pointer and tells every monitor.
    void moveTo(Point location);
    std::size_t monitorCount() const;

private:
    Point location_;
    std::vector<std::weak_ptr<Handler>> monitors_;
};

class SimLoginItems : public LoginItems {
public:
    Status status() const override { return status_; }
    std::expected<void, Failure> registerMainApplication() override;
    std::expected<void, Failure> unregisterMainApplication() override;

    void setStatus(Status status) { status_ = status; }
    // The status that a successful registration leaves.
    Status statusAfterRegister = Status::enabled;
    std::optional<Failure> registerFailure;
    std::optional<Failure> unregisterFailure;
    int registerCalls = 0;
    int unregisterCalls = 0;

private:
    Status status_ = Status::notRegistered;
};

// One mounted volume of the simulated list, with the answers of its reads.
struct SimMountedVolume {
    Url url;
    std::expected<std::optional<std::string>, Failure> name = std::optional<std::string>();
    std::expected<std::optional<bool>, Failure> isLocal = std::optional<bool>(true);
};

// Volumes by folder: a path takes the answer of its longest listed ancestor; read-write when
// none is listed. Disk images are folders too. The mounted list is the test's, in its order;
// reads about a URL that is not in it fail.
class SimVolumes : public Volumes {
public:
    std::expected<std::optional<bool>, Failure> isReadOnly(const std::string& path) override;
    std::expected<std::vector<Url>, Failure> mountedVolumeURLs() override;
    std::expected<std::optional<std::string>, Failure>
    volumeLocalizedName(const Url& volume) override;
    std::expected<std::optional<bool>, Failure> volumeIsLocal(const Url& volume) override;
    // Within one of the disk-image folders.
    bool isDiskImage(const std::string& path) override;

    std::map<std::string, std::expected<std::optional<bool>, Failure>> volumes;
    std::expected<std::vector<SimMountedVolume>, Failure> mounted = std::vector<SimMountedVolume>{};
    int mountedListings = 0;
    std::set<std::string> diskImages;

private:
    const SimMountedVolume* find(const Url& volume) const;
};

} // namespace platform::sim
