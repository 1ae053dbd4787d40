#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/log.h"

class QSocketNotifier;
// Xlib's own types, declared here so that its macros stay out of the headers.
struct _XDisplay;
union _XEvent;

namespace platform::linux_desktop {

// An Xlib connection of the desktop facilities' own, beside Qt's: the window list, the panels'
// shapes and input windows, and the pointer. Its events are read on the Qt main thread and
// handed to the listeners. Without an X server the connection is absent and the facilities do
// without it. The errors of its requests reach the code that made them, through X11ErrorTrap;
// what other clients' windows hold is read within bounds, and what goes beyond is logged.
using XWindow = unsigned long;
using XAtom = unsigned long;

class X11Display {
public:
    using Listener = std::function<void(_XEvent&)>;

    // The most items read of one window property.
    static constexpr long maximumPropertyItems = 1024;

    explicit X11Display(Log& log);
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    _XDisplay* display() const { return display_; }
    XWindow root() const { return root_; }
    int screenNumber() const { return screen_; }
    XAtom atom(const char* name);
    Log& log() { return log_; }

    // The XInput2 extension's major opcode, or -1 without XInput2 2.0.
    int xinputOpcode() const { return xinputOpcode_; }
    bool hasShape() const { return hasShape_; }

    std::uint64_t addListener(Listener listener);
    void removeListener(std::uint64_t token);
    // Reads and hands out every event already received.
    void dispatchPending();

    // Adds event kinds to what this connection selects on a window, keeping the others. False
    // when the window is gone.
    bool selectInput(XWindow window, long mask);
    // Whether a compositing manager owns the selection _NET_WM_CM_S<screen>.
    bool hasCompositingManager();

    // Window properties of 32-bit items (CARDINAL, WINDOW, ATOM), at most maximumPropertyItems of
    // them; a longer list is logged. None when the window is gone or the property is missing or of
    // another type.
    std::optional<std::vector<long>> cardinals(XWindow window, XAtom property, XAtom type);

    // Where a window lies: its rectangle in root coordinates (X11 pixels), whether it is viewable,
    // and the root's child that holds it (a window manager's frame, or the window itself).
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
        bool viewable = false;
        XWindow topLevel = 0;
    };
    // None when the window is gone.
    std::optional<Place> place(XWindow window);
    // The root's children, bottom to top.
    std::vector<XWindow> topLevels();

    // Runs Xlib requests on this connection and logs the errors they cause, naming what was being
    // done. Returns whether there were none. Waits until the server has handled them.
    bool checked(std::string_view doing, const std::function<void()>& requests);

private:
    Log& log_;
    _XDisplay* display_ = nullptr;
    XWindow root_ = 0;
    int screen_ = 0;
    int xinputOpcode_ = -1;
    bool hasShape_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<std::string, XAtom> atoms_;
    std::map<std::uint64_t, std::shared_ptr<Listener>> listeners_;
    std::uint64_t nextToken_ = 1;
    bool dispatching_ = false;
    std::set<std::pair<XWindow, XAtom>> longPropertiesLogged_;
};

// Catches the errors of the Xlib requests made on one connection while it lives, so that they
// reach the code that made the requests instead of a process-wide handler. Errors of other
// connections go on to the handler installed before. Main thread; traps nest.
class X11ErrorTrap {
public:
    explicit X11ErrorTrap(X11Display& x11);
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Whether an error was caught so far; after a request with a reply, its error is in.
    bool caught() const { return !errors_.empty(); }
    // Waits until the server has handled every request so far and describes each error caught,
    // such as "BadWindow (invalid Window parameter) in request 12".
    std::vector<std::string> errors();

    struct Error {
        unsigned char code, request, minor;
    };
    // Xlib's error handler, as an opaque function pointer: its event type stays in the source.
    using Handler = void (*)();

private:
    friend struct X11ErrorTrapAccess;

    _XDisplay* display_;
    X11ErrorTrap* outer_;
    Handler previous_;
    std::vector<Error> errors_;
};

} // namespace platform::linux_desktop
