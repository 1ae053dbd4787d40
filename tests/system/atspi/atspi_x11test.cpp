#include <chrono>
#include <gtest/gtest.h>

#include "platform/linux/linux_accessibility.h"
#include "support/helper_process.h"
#include "support/reporting_daemon.h"
#include "support/temp_dir.h"
#include "support/test_data.h"
#include "support/x11_test.h"
#include "system/application_windows.h"

using namespace std::chrono_literals;
using bridges::ApplicationWindows;

namespace {

// A session bus of the tests' own, which starts at-spi-bus-launcher when asked, with its runtime
// folder and settings in a temporary folder: nothing reaches the desktop's real session.
class SessionBusEnvironment : public ::testing::Environment {
public:
    // The variables are set before the daemon starts, because a child process takes its
    // environment at launch: set afterwards, they would not reach the bus or what it starts.
    void SetUp() override {
        runtime_ = std::make_unique<TempDir>();
        auto path = runtime_->path().string();
        setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
        setenv("HOME", path.c_str(), 1);
        setenv("XDG_CACHE_HOME", (path + "/cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
        setenv("GSETTINGS_BACKEND", "memory", 1);
        bus_ =
            startReportingDaemon({"dbus-daemon", "--session", "--nofork", "--print-address={fd}"},
                                 "install dbus-daemon");
        // The address exists only once the daemon has printed it, so this comes last. Processes
        // started from here on find the private bus through it.
        setenv("DBUS_SESSION_BUS_ADDRESS", bus_.line.c_str(), 1);
    }
    void TearDown() override { stopReportingDaemon(bus_); }

private:
    std::unique_ptr<TempDir> runtime_;
    // Declared after runtime_, so it is destroyed first and the folder outlives it.
    ReportingDaemon bus_;
};

// The initializer registers the environment during static initialization, before the tests run.
// GoogleTest takes ownership and deletes the object, so there is no matching delete.
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new SessionBusEnvironment);

// A GTK 3 window with a three-tab notebook and a Window menu, read over AT-SPI.
class AtspiWindowsTest : public ::testing::Test {
protected:
    void SetUp() override { REVELA_NEEDS_USER_DESKTOP(); }

    void open(const std::vector<std::string>& titles,
              const std::vector<std::string>& options = {}) {
        std::vector<std::string> argv{"/usr/bin/python3",
                                      testDataPath("support/tools/gtk_windows.py"), "--notebook"};
        argv.insert(argv.end(), options.begin(), options.end());
        argv.insert(argv.end(), titles.begin(), titles.end());
        helper_ = std::make_unique<HelperProcess>(argv);
        pid_ = helper_->pid();
        for (auto& title : titles)
            ASSERT_TRUE(helper_->waitFor("window " + title + " "));
    }
    std::vector<ApplicationWindows::Window> listWindows() {
        return ApplicationWindows::listWindows(pid_);
    }
    // Waits until the application's tree has reached the accessibility bus.
    std::vector<ApplicationWindows::Window> listedWithTabs(std::size_t count) {
        std::vector<ApplicationWindows::Window> windows;
        pumpEventsUntil(
            [&] {
                windows = listWindows();
                return windows.size() == count &&
                       std::all_of(windows.begin(), windows.end(),
                                   [](auto& w) { return w.tabs.size() == 3; });
            },
            10s);
        return windows;
    }

    std::unique_ptr<HelperProcess> helper_;
    pid_t pid_ = 0;
};

TEST_F(AtspiWindowsTest, TheWindowMenuOrdersTheWindowsAndTheNotebookGivesTheTabs) {
    open({"Report 2024 notes", "Budget"});
    auto windows = listedWithTabs(2);
    ASSERT_EQ(windows.size(), 2u);
    // The Window menu's order, not the stacking order.
    EXPECT_EQ(windows[0].title, "Report 2024 notes");
    EXPECT_EQ(windows[1].title, "Budget");
    for (auto& window : windows) {
        EXPECT_EQ(window.action.kind, ApplicationWindows::Window::Action::Kind::menuItem);
        ASSERT_EQ(window.tabs.size(), 3u);
        EXPECT_EQ(window.tabs[0].title, "One");
        EXPECT_TRUE(window.tabs[0].isCurrent);
        EXPECT_EQ(window.tabs[2].title, "Three");
        EXPECT_FALSE(window.tabs[2].isCurrent);
        EXPECT_FALSE(window.tabs[2].bringsItsWindowForward);
    }
}

// A Window menu as GTK applications have it, without identifiers, after a menu bar of many
// menus: known by the windows it lists, in its order.
TEST_F(AtspiWindowsTest, AWindowMenuIsKnownByTheWindowsItLists) {
    open({"Report 2024 notes", "Budget"}, {"--plain-window-menu", "--menus", "5:10"});
    auto windows = listedWithTabs(2);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].title, "Report 2024 notes");
    EXPECT_EQ(windows[1].title, "Budget");
    for (auto& window : windows)
        EXPECT_EQ(window.action.kind, ApplicationWindows::Window::Action::Kind::menuItem);
    ApplicationWindows::bringForward(windows[1].isMinimized, windows[1].action);
    EXPECT_TRUE(helper_->waitFor("pressed Budget"));
}

TEST_F(AtspiWindowsTest, WithoutAWindowMenuTheWindowsAreListedWithTheirTabs) {
    open({"Report 2024 notes", "Budget"}, {"--no-window-menu", "--menus", "5:10"});
    auto windows = listedWithTabs(2);
    ASSERT_EQ(windows.size(), 2u);
    for (auto& window : windows)
        EXPECT_EQ(window.action.kind, ApplicationWindows::Window::Action::Kind::window);
}

TEST_F(AtspiWindowsTest, PressingATabSelectsItAndARowActivatesItsItem) {
    open({"Notes"});
    auto windows = listedWithTabs(1);
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_EQ(windows[0].tabs.size(), 3u);
    EXPECT_TRUE(platform::accessibility().performAction(windows[0].tabs[2].element,
                                                        platform::ax::pressAction));
    EXPECT_TRUE(helper_->waitFor("selected 2"));
    // The helper's own report does not prove that the accessibility tree has changed yet, so the
    // listing is polled until the third tab is current.
    EXPECT_TRUE(pumpEventsUntil([&] {
        auto again = listWindows();
        return again.size() == 1 && again[0].tabs.size() == 3 && again[0].tabs[2].isCurrent;
    }));
    ApplicationWindows::bringForward(windows[0].isMinimized, windows[0].action);
    EXPECT_TRUE(helper_->waitFor("pressed Notes"));
}

// Whichever runs out first, the main thread's bound of a call or libatspi's of a request.
TEST_F(AtspiWindowsTest, AStoppedApplicationDoesNotHoldTheListing) {
    auto& bridge =
        dynamic_cast<platform::linux_desktop::LinuxAccessibility&>(platform::accessibility())
            .atspi();
    using Bridge = platform::linux_desktop::AtspiBridge;
    constexpr auto request = std::chrono::milliseconds(Bridge::methodTimeoutMilliseconds);
    struct Restore {
        Bridge& bridge;
        ~Restore() { bridge.setCallBound(Bridge::callBound); }
    } restore{bridge};
    for (auto bound : {Bridge::callBound, 40 * request}) {
        SCOPED_TRACE("call bound " + std::to_string(bound.count()) + " ms");
        bridge.setCallBound(bound);
        open({"Frozen"});
        ASSERT_EQ(listedWithTabs(1).size(), 1u);
        helper_->stop();
        auto calls = bridge.callsTo(pid_);
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto start = std::chrono::steady_clock::now();
            auto windows = listWindows();
            auto elapsed = std::chrono::steady_clock::now() - start;
            // One call may wait for a bound; after it the application is not asked again.
            EXPECT_EQ(bridge.callsTo(pid_), calls + 1) << "attempt " << attempt;
            // Each bound is a small multiple of a request's 250 ms, far below the 25 s that
            // D-Bus would wait by default.
            EXPECT_LT(elapsed, 10 * request) << "attempt " << attempt;
            ASSERT_EQ(windows.size(), 1u);
            EXPECT_EQ(windows[0].title, "Frozen");
        }
        helper_->resume();
    }
}

} // namespace
