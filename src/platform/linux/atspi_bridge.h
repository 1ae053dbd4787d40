#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace platform::linux_desktop {

// The accessibility bus (AT-SPI) of other applications, on a thread of its own that iterates
// its own GMainContext, so that libatspi's cache follows the applications' events. The main
// thread waits at most callBound for each call, and libatspi at most its method timeout for
// each request of a call; an application that lets either run out is not asked again for
// hungPause. Never switches libatspi's cache off: a signal during a call then nests calls
// inside libdbus's dispatch, which can hang past every timeout.
class AtspiBridge {
public:
    static constexpr auto callBound = std::chrono::milliseconds(500);
    static constexpr auto hungPause = std::chrono::seconds(10);
    // libatspi's own bound of a method call.
    static constexpr int methodTimeoutMilliseconds = 250;
    // Bounds of a search of an application's tree.
    static constexpr int searchDepth = 8;
    static constexpr int searchObjects = 500;
    static constexpr int maximumChildren = 1000;

    AtspiBridge();
    ~AtspiBridge();
    AtspiBridge(const AtspiBridge&) = delete;
    AtspiBridge& operator=(const AtspiBridge&) = delete;

    // Whether an accessibility bus was found (the thread starts at the first call; while it is
    // still looking, there is none).
    bool isAvailable();

    // An object of an application, released on the bridge's thread.
    struct Node;
    using Handle = std::shared_ptr<const Node>;

    // Roles as the bridge tells them apart.
    enum class Role {
        application,
        frame,
        menuBar,
        menu,
        menuItem,
        separator,
        pageTabList,
        pageTab,
        document,
        other,
    };

    // What libatspi's cache keeps of an object, following the application's events: once
    // cached, reading it costs no call to the application.
    struct Info {
        Role role = Role::other;
        std::string name;
        bool selected = false;
    };

    // What the X server says of a window, to find its frame: the title, and the rectangle in
    // root coordinates for frames that share a title.
    struct FrameHint {
        std::string title;
        int x = 0, y = 0, width = 0, height = 0;
    };

    // The frame of the process that shows the window; none when it has none.
    Handle frame(std::int32_t processIdentifier, const FrameHint& hint);
    // The first frame of the process.
    Handle firstFrame(std::int32_t processIdentifier);
    // The objects of a role below the node, breadth first within the search bounds, not into
    // documents or menu bars.
    std::optional<std::vector<Handle>> find(const Handle& node, Role role);
    std::optional<Info> info(const Handle& node);
    // The object's accessible ID, which its toolkit sets only when asked to; a call to the
    // application each time.
    std::optional<std::string> identifier(const Handle& node);
    // The children with what info() tells of each, in one call of the bridge's thread.
    struct Child {
        Handle node;
        std::optional<Info> info;
    };
    std::optional<std::vector<Child>> childrenWithInfo(const Handle& node);
    // Whether two handles name one object.
    static bool same(const Handle& a, const Handle& b);
    std::int32_t processOf(const Handle& node) const;
    // Presses the object: a menu item by its "click" action, a page tab by its action or by
    // selecting it in its list.
    bool press(const Handle& node);

    // Whether the process's calls are paused after a call ran out.
    bool isHung(std::int32_t processIdentifier);
    // How many calls went to the process's objects (paused ones do not).
    std::uint64_t callsTo(std::int32_t processIdentifier) const;
    // The main thread's bound of a call; tests make it longer than libatspi's.
    void setCallBound(std::chrono::milliseconds bound) { callBound_ = bound; }

    struct Impl;

private:
    template <class T, class Job>
    std::optional<T> call(std::int32_t processIdentifier, Job job);

    std::shared_ptr<Impl> impl_;
    std::chrono::milliseconds callBound_ = callBound;
    std::map<std::int32_t, SteadyTime> hungUntil_;
    std::map<std::int32_t, std::uint64_t> callsTo_;
};

} // namespace platform::linux_desktop
