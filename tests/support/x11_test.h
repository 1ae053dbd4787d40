#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "platform/system.h"

// x11 test programs run on the Linux system, on a private X server that the program's main()
// starts, with a QApplication on the xcb platform. Tests run on the Qt main thread.
//
// Before it builds the system, main() starts a desktop as users have it on that server: Openbox
// and tint2 (support/user_desktop.h). With REVELA_X11_DESKTOP=bare it starts none, and tests
// build fake desktops of their own; CTest runs every x11 program both ways.

class UserDesktop;
namespace platform {
class Panel;
}
// The desktop that main() started; null on a bare server.
UserDesktop* userDesktop();

// For the first lines of a test that needs one kind of server.
#define REVELA_NEEDS_USER_DESKTOP()                                                                \
    if (!userDesktop())                                                                            \
    GTEST_SKIP() << "needs Openbox and tint2; this run has a bare server"
#define REVELA_NEEDS_BARE_SERVER()                                                                 \
    if (userDesktop())                                                                             \
    GTEST_SKIP() << "needs a server without a window manager (REVELA_X11_DESKTOP=bare)"

// Processes Qt events until the condition holds or the time is up; returns the condition.
bool pumpEventsUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Processes Qt events for the given time.
void pumpEventsFor(std::chrono::milliseconds duration);

// A Linux system of the test's own, built while none is installed, as main() builds it, and
// installed in place of the program's system until the object ends.
class OwnLinuxSystem {
public:
    OwnLinuxSystem();
    // Quits when the test has not, then installs the program's system again.
    ~OwnLinuxSystem();
    OwnLinuxSystem(const OwnLinuxSystem&) = delete;
    OwnLinuxSystem& operator=(const OwnLinuxSystem&) = delete;

    platform::System& system() { return *system_; }
    // Uninstalls and destroys the test's system, as the program does when it quits. Until the
    // object ends, no system is installed.
    void quit();

private:
    std::unique_ptr<platform::System> program_;
    platform::System* system_ = nullptr;
};

// Whether the panel's X windows (the painted one and the input window above it) all lie above
// the given window among the root's children; false when the panel has no X11 peer.
bool panelStackedAbove(const platform::Panel& panel, std::uint32_t window);
// The root's child that a click at the point (X11 pixels) would reach, as the server finds it
// under the pointer; moves the pointer there.
std::uint32_t clickTargetAt(int x, int y);
// Whether a click at the point reaches the panel's input window; false without an X11 peer.
bool panelTakesClicksAt(const platform::Panel& panel, int x, int y);
