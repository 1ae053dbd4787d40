/*
 * Keeps a separate Xlib connection beside Qt, feeds its events to listeners from Qt's event loop,
 * and offers window queries that survive windows vanishing meanwhile. Xlib reports errors through
 * one process-wide handler, so the queries that touch foreign windows open an X11ErrorTrap, which
 * gathers the errors of its display while it lives. Traps nest as a linked list through
 * innermostTrap. If the display cannot be opened, display_ stays null and the queries return empty
 * results or false.
 */
#include "platform/linux/x11_display.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/shape.h>
#include <cstdio>
#include <vector>

namespace platform::linux_desktop {

namespace {
// The innermost trap; traps are made and ended on the main thread only.
X11ErrorTrap* innermostTrap = nullptr;

std::string hex(unsigned long value) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", value);
    return text;
}
} // namespace

// The handler shared by all traps. An error goes to the nearest trap for its display. If none
// matches, it goes to the handler that was in place before the outermost trap: the inner traps'
// previous_ is this same function, and calling that would recurse without end.
struct X11ErrorTrapAccess {
    static int handle(Display* display, XErrorEvent* event) {
        X11ErrorTrap* outermost = nullptr;
        for (auto* trap = innermostTrap; trap; trap = trap->outer_) {
            if (trap->display_ == display) {
                trap->errors_.push_back(
                    {event->error_code, event->request_code, event->minor_code});
                return 0;
            }
            outermost = trap;
        }
        auto previous = outermost ? reinterpret_cast<XErrorHandler>(outermost->previous_) : nullptr;
        return previous ? previous(display, event) : 0;
    }
};

// Saves the current handler and the enclosing trap, then becomes the innermost one.
X11ErrorTrap::X11ErrorTrap(X11Display& x11)
    : display_(x11.display()), outer_(innermostTrap),
      previous_(reinterpret_cast<Handler>(XSetErrorHandler(X11ErrorTrapAccess::handle))) {
    innermostTrap = this;
}

// Undoes the constructor, so traps must end in the reverse order of their making, as local
// variables do. Errors that arrive later no longer reach this trap; call errors() first to wait
// for them.
X11ErrorTrap::~X11ErrorTrap() {
    innermostTrap = outer_;
    XSetErrorHandler(reinterpret_cast<XErrorHandler>(previous_));
}

std::vector<std::string> X11ErrorTrap::errors() {
    // Xlib buffers requests and errors come back later, so a round trip is needed before the list
    // is complete.
    if (display_)
        XSync(display_, False);
    std::vector<std::string> texts;
    for (auto& error : errors_) {
        char text[128] = "";
        XGetErrorText(display_, error.code, text, sizeof text);
        std::string described = std::string(text) + " in request " + std::to_string(error.request);
        // Request codes from 128 up belong to extensions, where the minor code tells which request
        // it was: 131 with minor 46 reads "131.46", while core request 20 reads "20".
        if (error.request >= 128)
            described += "." + std::to_string(error.minor);
        texts.push_back(std::move(described));
    }
    return texts;
}

// Opens the display named by the environment. Once that succeeds, XInput and Shape are optional:
// an xinputOpcode_ of -1 means that XInput 2 cannot be used.
X11Display::X11Display(Log& log) : log_(log) {
    XInitThreads();
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    screen_ = DefaultScreen(display_);
    root_ = RootWindow(display_, screen_);
    int event, error;
    if (XQueryExtension(display_, "XInputExtension", &xinputOpcode_, &event, &error)) {
        int major = 2, minor = 0;
        if (XIQueryVersion(display_, &major, &minor) != Success)
            xinputOpcode_ = -1;
    } else {
        xinputOpcode_ = -1;
    }
    hasShape_ = XShapeQueryExtension(display_, &event, &error);
    notifier_ =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
    // The notifier is also the context object of both connections, so destroying it ends both
    // callbacks.
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { dispatchPending(); });
    // Replies read events into Xlib's queue without waking the notifier; look before blocking.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_.get(),
                         [this] { dispatchPending(); });
}

// The notifier goes first, because it watches the connection's descriptor and its callbacks use
// display_.
X11Display::~X11Display() {
    notifier_.reset();
    if (display_)
        XCloseDisplay(display_);
}

// Each name costs a round trip once and is then served from atoms_.
Atom X11Display::atom(const char* name) {
    if (!display_)
        return None;
    auto it = atoms_.find(name);
    if (it != atoms_.end())
        return it->second;
    Atom value = XInternAtom(display_, name, False);
    atoms_[name] = value;
    return value;
}

std::uint64_t X11Display::addListener(Listener listener) {
    auto token = nextToken_++;
    listeners_[token] = std::make_shared<Listener>(std::move(listener));
    return token;
}

void X11Display::removeListener(std::uint64_t token) {
    listeners_.erase(token);
}

// Drains the queue, handing each event to every listener. If a listener causes a nested call,
// dispatching_ makes that call return at once and the outer loop takes the remaining events.
void X11Display::dispatchPending() {
    if (!display_ || dispatching_)
        return;
    dispatching_ = true;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        // Generic events, such as those of XInput 2, carry their data separately. It is valid only
        // until XFreeEventData below, so listeners must copy what they want to keep.
        bool hasData = event.type == GenericEvent && XGetEventData(display_, &event.xcookie);
        // Listeners may add or remove listeners while they run, so the loop uses a copy. One
        // removed during an event may still get that event, and its shared pointer keeps it alive;
        // one added starts with the next.
        std::vector<std::shared_ptr<Listener>> current;
        for (auto& [token, listener] : listeners_)
            current.push_back(listener);
        for (auto& listener : current)
            (*listener)(event);
        if (hasData)
            XFreeEventData(display_, &event.xcookie);
    }
    dispatching_ = false;
}

bool X11Display::selectInput(Window window, long mask) {
    if (!display_)
        return false;
    X11ErrorTrap trap(*this);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes))
        return false;
    // XSelectInput replaces this client's whole mask for the window, so the bits already selected
    // are merged in: 1 selected before and 4 asked for now gives 5.
    XSelectInput(display_, window, attributes.your_event_mask | mask);
    return trap.errors().empty();
}

// A compositing manager owns a selection named after its screen, such as _NET_WM_CM_S0 for screen
// 0.
bool X11Display::hasCompositingManager() {
    if (!display_)
        return false;
    std::string name = "_NET_WM_CM_S" + std::to_string(screen_);
    return XGetSelectionOwner(display_, atom(name.c_str())) != None;
}

std::optional<std::vector<long>> X11Display::cardinals(Window window, Atom property, Atom type) {
    if (!display_)
        return std::nullopt;
    X11ErrorTrap trap(*this);
    Atom actualType;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    // The call succeeds even when the property is missing or has another type, so type and format
    // are checked as well.
    if (XGetWindowProperty(display_, window, property, 0, maximumPropertyItems, False, type,
                           &actualType, &format, &count, &remaining, &data) != Success ||
        trap.caught() || actualType != type || format != 32) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    // Xlib hands out 32-bit items as C longs, 8 bytes each on 64-bit Linux, so they must not be
    // read as 32-bit integers.
    auto* items = reinterpret_cast<long*>(data);
    std::vector<long> values(items, items + count);
    XFree(data);
    // The insert succeeds only the first time for a window and property, so repeated reads log the
    // cut once.
    if (remaining > 0 && longPropertiesLogged_.insert({window, property}).second) {
        char* name = XGetAtomName(display_, property);
        log_.write("X11: the property " + std::string(name ? name : "?") + " of window " +
                   hex(window) + " holds more than " + std::to_string(maximumPropertyItems) +
                   " items; only the first " + std::to_string(maximumPropertyItems) + " are read");
        if (name)
            XFree(name);
    }
    return values;
}

// Position and size are those of the window itself, while topLevel is its ancestor directly below
// the root. With window 0x30 inside frame 0x20, the first pass moves to 0x20 and the second finds
// the root as parent and returns. A window destroyed during the climb gives no result.
std::optional<X11Display::Place> X11Display::place(Window window) {
    if (!display_)
        return std::nullopt;
    X11ErrorTrap trap(*this);
    XWindowAttributes attributes;
    int x = 0, y = 0;
    Window child;
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        !XTranslateCoordinates(display_, window, root_, 0, 0, &x, &y, &child) || trap.caught())
        return std::nullopt;
    Place place{x,     y, attributes.width, attributes.height, attributes.map_state == IsViewable,
                window};
    for (;;) {
        Window rootReturn, parent;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, place.topLevel, &rootReturn, &parent, &children, &count) ||
            trap.caught())
            return std::nullopt;
        if (children)
            XFree(children);
        if (parent == root_ || parent == None)
            return place;
        place.topLevel = parent;
    }
}

// The root's direct children, which the server lists from bottom to top of the stacking order;
// these include window manager frames.
std::vector<Window> X11Display::topLevels() {
    std::vector<Window> windows;
    if (!display_)
        return windows;
    X11ErrorTrap trap(*this);
    Window rootReturn, parent;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count) && children)
        windows.assign(children, children + count);
    if (children)
        XFree(children);
    return windows;
}

// Runs the requests inside a trap and waits for the server, so true means that no error came back.
// Without a display the requests are not run.
bool X11Display::checked(std::string_view doing, const std::function<void()>& requests) {
    if (!display_)
        return false;
    X11ErrorTrap trap(*this);
    requests();
    auto errors = trap.errors();
    for (auto& error : errors)
        log_.write("X11: " + std::string(doing) + " failed: " + error);
    return errors.empty();
}

} // namespace platform::linux_desktop
