// An X client that times menus as a user meets them: it presses a mouse button at a point with
// XTest and measures the time until a window of a menu's size is mapped on the root (a program's
// override-redirect pop-up, or the window manager's own menu), then lets go and closes the menu
// with Escape. Prints each time and the median of the counted presses.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

struct Seen {
    XEvent event;
    Clock::time_point at;
};

// A pop-up of a menu's size: not a 1×1 anchor or a tooltip's strip.
bool isMenuSized(Display* display, ::Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.width > 40 &&
           attributes.height > 40;
}

// The next event of the wanted type for a menu's pop-up window, until the deadline, with the
// time it arrived.
std::optional<Seen> waitFor(Display* display, int type, Clock::time_point deadline,
                            std::optional<::Window> window = {}) {
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            auto at = Clock::now();
            if (event.type != type)
                continue;
            if (type == MapNotify && !isMenuSized(display, event.xmap.window))
                continue;
            if (type == UnmapNotify && window && event.xunmap.window != *window)
                continue;
            return Seen{event, at};
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
        poll(&descriptor, 1, static_cast<int>(std::max<long>(1, left.count())));
    }
    return std::nullopt;
}

void drain(Display* display) {
    XSync(display, False);
    while (XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s X Y BUTTON [COUNT [WARM-UP]]\n", argv[0]);
        return 2;
    }
    int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
    unsigned button = static_cast<unsigned>(std::atoi(argv[3]));
    int count = argc > 4 ? std::atoi(argv[4]) : 15;
    int warmUp = argc > 5 ? std::atoi(argv[5]) : 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "the server has no XTest\n");
        return 1;
    }
    // A pop-up may be gone before its size is asked for.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ::Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    KeyCode escape = XKeysymToKeycode(display, XK_Escape);

    std::vector<double> times;
    for (int i = 0; i < warmUp + count; ++i) {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        drain(display);
        std::this_thread::sleep_for(50ms);
        drain(display);
        auto pressed = Clock::now();
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XFlush(display);
        auto mapped = waitFor(display, MapNotify, pressed + 5s);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
        if (!mapped) {
            std::fprintf(stderr, "press %d: no menu was mapped within 5 s\n", i + 1);
            return 1;
        }
        double ms = std::chrono::duration<double, std::milli>(mapped->at - pressed).count();
        if (i >= warmUp) {
            times.push_back(ms);
            std::printf("press %d: %.2f ms\n", i - warmUp + 1, ms);
        }
        std::this_thread::sleep_for(300ms);
        XTestFakeKeyEvent(display, escape, True, CurrentTime);
        XTestFakeKeyEvent(display, escape, False, CurrentTime);
        XFlush(display);
        if (!waitFor(display, UnmapNotify, Clock::now() + 3s, mapped->event.xmap.window)) {
            std::fprintf(stderr, "press %d: Escape did not close the menu\n", i + 1);
            return 1;
        }
        std::this_thread::sleep_for(300ms);
    }
    XCloseDisplay(display);
    std::sort(times.begin(), times.end());
    double median = times.size() % 2 ? times[times.size() / 2]
                                     : (times[times.size() / 2 - 1] + times[times.size() / 2]) / 2;
    std::printf("median %.2f ms of %zu presses (%.2f to %.2f)\n", median, times.size(),
                times.front(), times.back());
    return 0;
}
