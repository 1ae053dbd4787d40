#include "platform/linux/x11_display.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QSocketNotifier>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/shape.h>
#include <vector>

namespace platform::linux_desktop {

namespace {
// A failed request (a window that went away between an event and a query) is not fatal.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}
} // namespace

X11Display::X11Display() {
    XInitThreads();
    display_ = XOpenDisplay(nullptr);
    if (!display_)
        return;
    XSetErrorHandler(ignoreErrors);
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
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(),
                     [this] { dispatchPending(); });
    // Replies read events into Xlib's queue without waking the notifier; look before blocking.
    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, notifier_.get(),
                         [this] { dispatchPending(); });
}

X11Display::~X11Display() {
    notifier_.reset();
    if (display_)
        XCloseDisplay(display_);
}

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

void X11Display::dispatchPending() {
    if (!display_ || dispatching_)
        return;
    dispatching_ = true;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        bool hasData = event.type == GenericEvent && XGetEventData(display_, &event.xcookie);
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

void X11Display::selectInput(Window window, long mask) {
    if (!display_)
        return;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes))
        return;
    XSelectInput(display_, window, attributes.your_event_mask | mask);
}

bool X11Display::hasCompositingManager() {
    if (!display_)
        return false;
    std::string name = "_NET_WM_CM_S" + std::to_string(screen_);
    return XGetSelectionOwner(display_, atom(name.c_str())) != None;
}

std::optional<std::vector<long>> X11Display::cardinals(Window window, Atom property, Atom type) {
    if (!display_)
        return std::nullopt;
    Atom actualType;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, property, 0, 1024, False, type, &actualType, &format,
                           &count, &remaining, &data) != Success ||
        actualType != type || format != 32) {
        if (data)
            XFree(data);
        return std::nullopt;
    }
    auto* items = reinterpret_cast<long*>(data);
    std::vector<long> values(items, items + count);
    XFree(data);
    return values;
}

} // namespace platform::linux_desktop
