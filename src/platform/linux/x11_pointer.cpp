/*
 * Asks the X server for the pointer's position and calls the monitors at each raw motion event.
 * The first monitor added while XInput2 is available selects the events and registers one
 * listener, which serves later monitors too and stays until destruction. Monitors are held weakly:
 * the returned pointer is the subscription, and letting go of it ends the calls.
 */
#include "platform/linux/x11_pointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include "platform/linux/qt_screens.h"

namespace platform::linux_desktop {

X11Pointer::X11Pointer(X11Display& x11) : x11_(x11) {}

X11Pointer::~X11Pointer() {
    if (listener_)
        x11_.removeListener(listener_);
}

Point X11Pointer::mouseLocation() const {
    Display* display = x11_.display();
    if (!display)
        return {};
    Window root, child;
    int rootX = 0, rootY = 0, x, y;
    unsigned mask;
    XQueryPointer(display, x11_.root(), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return desktop::pointToScreen(rootX, rootY);
}

std::shared_ptr<void> X11Pointer::addGlobalMouseMovedMonitor(Handler handler) {
    auto shared = std::make_shared<Handler>(std::move(handler));
    monitors_.push_back(shared);
    Display* display = x11_.display();
    if (!selected_ && display && x11_.xinputOpcode() >= 0) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_RawMotion);
        XIEventMask mask{XIAllMasterDevices, sizeof bits, bits};
        x11_.checked("watching the pointer",
                     [&] { XISelectEvents(display, x11_.root(), &mask, 1); });
        listener_ = x11_.addListener([this](XEvent& event) {
            if (event.type != GenericEvent || event.xcookie.extension != x11_.xinputOpcode() ||
                event.xcookie.evtype != XI_RawMotion)
                return;
            std::erase_if(monitors_, [](auto& weak) { return weak.expired(); });
            // A handler may add a monitor and so reallocate monitors_, hence the loop over a copy.
            // Locking keeps a handler alive during its call and skips one that an earlier handler
            // released.
            auto current = monitors_;
            for (auto& weak : current)
                if (auto monitor = weak.lock())
                    (*monitor)();
        });
        selected_ = true;
    }
    return shared;
}

} // namespace platform::linux_desktop
