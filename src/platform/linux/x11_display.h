#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;
// Xlib's own types, declared here so that its macros stay out of the headers.
struct _XDisplay;
union _XEvent;

namespace platform::linux_desktop {

// An Xlib connection of the desktop facilities' own, beside Qt's: the window list, the panels'
// shapes and input windows, and the pointer. Its events are read on the Qt main thread and
// handed to the listeners. Without an X server the connection is absent and the facilities do
// without it.
using XWindow = unsigned long;
using XAtom = unsigned long;

class X11Display {
public:
    using Listener = std::function<void(_XEvent&)>;

    X11Display();
    ~X11Display();
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    _XDisplay* display() const { return display_; }
    XWindow root() const { return root_; }
    int screenNumber() const { return screen_; }
    XAtom atom(const char* name);

    // The XInput2 extension's major opcode, or -1 without XInput2 2.0.
    int xinputOpcode() const { return xinputOpcode_; }
    bool hasShape() const { return hasShape_; }

    std::uint64_t addListener(Listener listener);
    void removeListener(std::uint64_t token);
    // Reads and hands out every event already received.
    void dispatchPending();

    // Adds event kinds to what this connection selects on a window, keeping the others.
    void selectInput(XWindow window, long mask);
    // Whether a compositing manager owns the selection _NET_WM_CM_S<screen>.
    bool hasCompositingManager();

    // Window properties of 32-bit items (CARDINAL, WINDOW, ATOM).
    std::optional<std::vector<long>> cardinals(XWindow window, XAtom property, XAtom type);

private:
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
};

} // namespace platform::linux_desktop
