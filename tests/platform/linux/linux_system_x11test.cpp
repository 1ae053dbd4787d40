#include <QCoreApplication>
#include <optional>
#include <unistd.h>

#include "platform/desktop/window_server.h"
#include "platform/desktop/workspace.h"
#include "platform/linux/linux_system.h"
#include "platform/notification_center.h"
#include "support/x11_test.h"
#include "support/x_client.h"

using namespace std::chrono_literals;
using platform::System;
using platform::linux_desktop::LinuxSystem;

namespace {

// Counts the workspace notifications of one system.
struct WorkspaceCounts {
    explicit WorkspaceCounts(System& system) {
        auto& center = system.get<platform::WorkspaceNotificationCenter>();
        spaces =
            center.observe(platform::activeSpaceChangedNotification, [this] { ++spaceChanges; });
        activations =
            center.observe(platform::applicationActivatedNotification, [this] { ++activated; });
    }
    int spaceChanges = 0, activated = 0;
    platform::NotificationCenter::Observation spaces, activations;
};

} // namespace

// A window manager sets the current desktop and the active window before any program starts.
TEST(LinuxSystem, IsBuiltOnADesktopWhoseWindowManagerSetTheRootProperties) {
    XClient x;
    auto active = x.createWindow(0, 0, 10, 10);
    x.setCardinals(active, "_NET_WM_PID", XCB_ATOM_CARDINAL,
                   {static_cast<std::uint32_t>(getpid())});
    {
        RootPropertyChanges root(x);
        root.set("_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL, {2});
        root.set("_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {1});
        root.set("_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {active});

        OwnLinuxSystem own;
        WorkspaceCounts counts(own.system());
        // What the system read while it was being built reaches its own centre, once installed.
        EXPECT_TRUE(
            pumpEventsUntil([&] { return counts.spaceChanges > 0 && counts.activated > 0; }));
        auto spaces = std::get<platform::CopySpacesFunction>(
            platform::windowServer().lookupSymbol("CGSCopySpaces"))(1, 0x10007);
        ASSERT_TRUE(spaces && spaces->asArray());
        EXPECT_EQ(*spaces, platform::PlistValue::array({platform::PlistValue::integer(2)}));
    }
    x.destroyWindow(active);
}

// A test may build a system beside the installed one; its facilities speak to their own system.
TEST(LinuxSystem, ASystemBuiltBesideTheInstalledOneAnnouncesOnItsOwnCentre) {
    XClient x;
    RootPropertyChanges root(x);
    root.set("_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL, {2});
    root.set("_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {1});
    // The installed system hears of the change itself; count only what follows.
    pumpEventsFor(200ms);
    WorkspaceCounts installed(System::current());
    LinuxSystem other;
    WorkspaceCounts own(other);
    EXPECT_TRUE(pumpEventsUntil([&] { return own.spaceChanges > 0; }));
    pumpEventsFor(100ms);
    EXPECT_EQ(installed.spaceChanges, 0);
}
