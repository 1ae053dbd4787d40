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

// Sets root-window properties as a window manager does, and puts back what was there.
class RootProperties {
public:
    explicit RootProperties(XClient& x) : x_(x) {}
    ~RootProperties() {
        for (auto& [name, values, type] : saved_) {
            if (values)
                x_.setCardinals(x_.root(), name, type, *values);
            else
                x_.deleteProperty(x_.root(), name);
        }
    }
    void set(const char* name, xcb_atom_t type, std::vector<std::uint32_t> values) {
        saved_.push_back({name, x_.cardinals(x_.root(), name), type});
        x_.setCardinals(x_.root(), name, type, values);
    }

private:
    struct Saved {
        const char* name;
        std::optional<std::vector<std::uint32_t>> values;
        xcb_atom_t type;
    };
    XClient& x_;
    std::vector<Saved> saved_;
};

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

// Builds a Linux system while none is installed, as main() does, and installs it for the test.
class FreshLinuxSystem {
public:
    FreshLinuxSystem() : previous_(System::install(nullptr)) {
        auto system = std::make_unique<LinuxSystem>();
        system_ = system.get();
        System::install(std::move(system));
    }
    ~FreshLinuxSystem() { System::install(std::move(previous_)); }
    System& system() { return *system_; }

private:
    std::unique_ptr<System> previous_;
    System* system_;
};

} // namespace

// A window manager sets the current desktop and the active window before any program starts.
TEST(LinuxSystem, IsBuiltOnADesktopWhoseWindowManagerSetTheRootProperties) {
    XClient x;
    auto active = x.createWindow(0, 0, 10, 10);
    x.setCardinals(active, "_NET_WM_PID", XCB_ATOM_CARDINAL,
                   {static_cast<std::uint32_t>(getpid())});
    {
        RootProperties root(x);
        root.set("_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL, {2});
        root.set("_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {1});
        root.set("_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, {active});

        FreshLinuxSystem fresh;
        WorkspaceCounts counts(fresh.system());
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
    RootProperties root(x);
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
