#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

#include "platform/linux/linux_system.h"
#include "platform/linux/x11_window_system.h"
#include "support/lsan_suppressions.h"
#include "support/temp_dir.h"
#include "support/user_desktop.h"
#include "support/x11_test.h"
#include "support/x_client.h"
#include "support/x_server.h"

namespace {
std::optional<UserDesktop>& desktop() {
    // Built on first use and empty until main() fills it, so a bare server leaves userDesktop()
    // null.
    static std::optional<UserDesktop> running;
    return running;
}
} // namespace

UserDesktop* userDesktop() {
    return desktop() ? &*desktop() : nullptr;
}

namespace {
// One turn of the event loop that may wait a little for something to happen, as the program's
// loop waits: what runs when the loop is about to wait (such as the X events that replies have
// read ahead) runs too.
void pumpOnce() {
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(2);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}
} // namespace

bool pumpEventsUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeout.count())
            return condition();
        pumpOnce();
    }
    return true;
}

void pumpEventsFor(std::chrono::milliseconds duration) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < duration.count())
        pumpOnce();
}

bool panelStackedAbove(const platform::Panel& panel, std::uint32_t window) {
    auto* system = dynamic_cast<platform::linux_desktop::X11WindowSystem*>(
        &platform::facility<platform::WindowSystem>());
    auto* peer = system ? system->peerOf(panel) : nullptr;
    if (!peer)
        return false;
    // Read from the root in one go, bottom first, so the positions compared below belong to the
    // same moment.
    auto order = XClient().stacking();
    auto position = [&](std::uint32_t w) { return std::find(order.begin(), order.end(), w); };
    auto below = position(window);
    // Each position is checked against the end first: a missing window would otherwise count as
    // lying above all others.
    return below != order.end() &&
           std::ranges::all_of(std::array{peer->outputWindow(), peer->inputWindow()}, [&](auto w) {
               auto at = position(static_cast<std::uint32_t>(w));
               return at != order.end() && at > below;
           });
}

std::uint32_t clickTargetAt(int x, int y) {
    XClient client;
    auto* c = client.connection();
    xcb_warp_pointer(c, XCB_NONE, client.root(), 0, 0, 0, 0, static_cast<std::int16_t>(x),
                     static_cast<std::int16_t>(y));
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, client.root()), nullptr), &std::free);
    return pointer ? pointer->child : 0;
}

bool panelTakesClicksAt(const platform::Panel& panel, int x, int y) {
    auto* system = dynamic_cast<platform::linux_desktop::X11WindowSystem*>(
        &platform::facility<platform::WindowSystem>());
    auto* peer = system ? system->peerOf(panel) : nullptr;
    return peer && clickTargetAt(x, y) == static_cast<std::uint32_t>(peer->inputWindow());
}

// The member initializer takes the program's system out before the body builds the new one, so the
// two are not installed together.
OwnLinuxSystem::OwnLinuxSystem() : program_(platform::System::install(nullptr)) {
    auto system = std::make_unique<platform::linux_desktop::LinuxSystem>();
    system_ = system.get();
    platform::System::install(std::move(system));
}

OwnLinuxSystem::~OwnLinuxSystem() {
    quit();
    platform::System::install(std::move(program_));
}

void OwnLinuxSystem::quit() {
    // The pointer guards against a second run: after a test has called quit(), the destructor's
    // call does nothing.
    if (system_)
        platform::System::install(nullptr);
    system_ = nullptr;
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Declared first, so it is destroyed last, after everything that connects to it.
    XServer server;
    // The Linux system's user defaults go to a throwaway folder, never the real settings.
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The Linux system's session commands go to the system bus; in tests no bus is reachable, so
    // nothing can suspend, restart or log out the machine. Tests of the peers use private buses.
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/revela-test-bus", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/revela-test-bus", 1);
    const char* choice = std::getenv("REVELA_X11_DESKTOP");
    if (!choice || std::strcmp(choice, "bare") != 0) {
        try {
            // Built in place, because UserDesktop cannot be copied or moved.
            desktop().emplace();
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        std::fprintf(stderr, "x11 tests on %s with Openbox and tint2\n", server.display().c_str());
    } else {
        std::fprintf(stderr, "x11 tests on %s, a bare server\n", server.display().c_str());
    }
    int result;
    {
        QApplication app(argc, argv);
        platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());
        result = RUN_ALL_TESTS();
        // Destroys the system while the QApplication still exists; the end of this block then
        // destroys the application, before the desktop stops.
        platform::System::install(nullptr);
    }
    // The desktop is held in a static, which would otherwise outlive main() and with it the X
    // server.
    desktop().reset();
    return result;
}
