/*
 * Checks the rule that chooses between a regular and an accessory application, and when that rule
 * is evaluated, against a simulated application and main queue. Window notifications only schedule
 * an evaluation, which runs once the queue is drained, while preference changes reach the rule by
 * a separate path. The tests steer the simulation through the window list and the hidden flag,
 * then read back the recorded policy requests and the number of window list reads. That read count
 * shows that the rule ran even when it asked for nothing.
 */
#include <gtest/gtest.h>

#include "model/preferences.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_main_queue.h"
#include "platform/sim/sim_windows.h"
#include "platform/ui/window.h"
#include "shell/dock_icon_controller.h"
#include "support/sim_test.h"

using platform::ActivationPolicy;
using platform::WindowState;
using shell::DockIconController;

namespace {

constexpr std::uint64_t titled = platform::window_style::titled | platform::window_style::closable;

// Gives the tests short access to the simulated application and the shared preferences. A test
// sets its preferences before it makes the controller, because making one evaluates the rule
// straight away.
class DockIconControllerTest : public SimTest {
protected:
    platform::sim::SimApplication& application() {
        return sim().get<platform::sim::SimApplication>();
    }
    model::Preferences& preferences() { return model::Preferences::shared(); }
    // Drains the queue after the three changes, so that work they set off is done before the
    // caller goes on and is not counted in a later check.
    void setPreferences(bool statusItem, bool appleMenu, bool rainbow) {
        preferences().setShowsStatusItem(statusItem);
        preferences().setReplacesAppleMenu(appleMenu);
        preferences().setDrawsRainbowAppleLogo(rainbow);
        sim().runUntilIdle();
    }
    // Sets the policy as if the system had it, without a recorded request.
    void startWith(ActivationPolicy policy) {
        application().setActivationPolicy(policy);
        application().policyRequests.clear();
    }
    // The window has a titled style mask, so it counts for the rule, but only after the caller has
    // ordered it front.
    std::shared_ptr<platform::Window> settingsWindow() {
        return platform::Window::make({0, 0, 400, 300}, titled, platform::BackingStore::buffered,
                                      false);
    }
};

// Crosses five preference sets with six window lists and both hidden states, 60 combinations in
// all, each with a controller of its own.
TEST_F(DockIconControllerTest, TheRule) {
    struct Preferences {
        bool statusItem, appleMenu, rainbow;
    };
    const std::vector<std::pair<const char*, Preferences>> preferenceCases{
        {"all off", {false, false, false}},   {"status item", {true, false, false}},
        {"Apple menu", {false, true, false}}, {"painted logo", {false, false, true}},
        {"all on", {true, true, true}},
    };
    struct Windows {
        const char* name;
        std::vector<WindowState> states;
        bool counts;
    };
    // Each state holds the style mask, whether the window is on screen and whether it is
    // minimised. A titled window counts if either flag is set, so {titled, false, true} counts and
    // {titled, false, false} does not.
    const std::vector<Windows> windowCases{
        {"none", {}, false},
        {"titled, shown", {{titled, true, false}}, true},
        {"titled, minimised", {{titled, false, true}}, true},
        {"titled, ordered out", {{titled, false, false}}, false},
        {"untitled panels, shown", {{0, true, false}, {0, true, false}}, false},
        {"a panel, then a titled window", {{0, true, false}, {titled, true, false}}, true},
    };
    for (const auto& [preferenceName, p] : preferenceCases)
        for (const auto& windows : windowCases)
            for (bool hidden : {false, true}) {
                SCOPED_TRACE(std::string(preferenceName) + "; " + windows.name +
                             (hidden ? "; hidden" : ""));
                setPreferences(p.statusItem, p.appleMenu, p.rainbow);
                application().testWindows = windows.states;
                application().hidden = hidden;
                // The rule never yields prohibited, so a visible application must get exactly one
                // request, and a hidden one shows that it was left alone by keeping this value.
                startWith(ActivationPolicy::prohibited);
                auto controller = DockIconController::make();
                bool anyFeature = p.statusItem || p.appleMenu || p.rainbow;
                // The condition groups as (counts or no feature). "status item" with "none" gives
                // accessory; "all off" with "none" gives regular, as the program would otherwise
                // have no presence at all; "all on" with "titled, shown" gives regular because the
                // window decides.
                auto wanted = windows.counts || !anyFeature ? ActivationPolicy::regular
                                                            : ActivationPolicy::accessory;
                if (hidden) {
                    EXPECT_TRUE(application().policyRequests.empty());
                    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::prohibited);
                } else {
                    EXPECT_EQ(application().policyRequests, std::vector{wanted});
                }
                // The controller goes before the next combination changes preferences and windows;
                // otherwise it would react to them and add requests of its own.
                controller.reset();
                sim().runUntilIdle();
            }
}

TEST_F(DockIconControllerTest, NoCallForAnEqualPolicy) {
    setPreferences(true, false, false);
    startWith(ActivationPolicy::accessory);
    auto controller = DockIconController::make();
    platform::notificationCenter().post(platform::windowDidUpdateNotification);
    sim().runUntilIdle();
    controller->updateActivationPolicy();
    EXPECT_TRUE(application().policyRequests.empty());
    // One read comes from making the controller, one from the notification's turn and one from the
    // direct call.
    EXPECT_EQ(application().windowListReads, 3) << "the rule did run each time";
}

TEST_F(DockIconControllerTest, WindowNotificationsWithinOneTurnMakeOneEvaluation) {
    setPreferences(true, false, false);
    auto controller = DockIconController::make();
    // Taken after the controller is made, since that already reads the list once.
    int reads = application().windowListReads;
    // Posts 40 notifications of two kinds in one turn. They share a single scheduled evaluation,
    // so the count below rises by one, not by two or 40.
    for (int i = 0; i < 20; ++i) {
        platform::notificationCenter().post(platform::windowDidUpdateNotification);
        platform::notificationCenter().post(platform::windowWillCloseNotification);
    }
    EXPECT_EQ(application().windowListReads, reads) << "never inside a notification";
    EXPECT_TRUE(controller->isUpdateScheduled);
    sim().runUntilIdle();
    EXPECT_EQ(application().windowListReads, reads + 1);
    EXPECT_FALSE(controller->isUpdateScheduled);
    // The flag must be cleared when the evaluation runs. If it stayed set, this notification would
    // be taken as already covered and never lead to a read.
    platform::notificationCenter().post(platform::windowDidUpdateNotification);
    sim().runUntilIdle();
    EXPECT_EQ(application().windowListReads, reads + 2) << "a later turn evaluates again";
}

TEST_F(DockIconControllerTest, ASettingsWindowFlipsThePolicyOnTheNextTurn) {
    setPreferences(true, false, false);
    auto controller = DockIconController::make();
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::accessory);

    auto window = settingsWindow();
    window->makeKeyAndOrderFront();
    // Showing the window has only scheduled the evaluation, so the old policy still stands until
    // the queue runs.
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::accessory);
    sim().runUntilIdle();
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::regular);

    auto& windows = sim().get<platform::sim::SimTitledWindows>();
    windows.userMinimizes(*window);
    sim().runUntilIdle();
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::regular) << "minimised counts";

    windows.userRestores(*window);
    windows.userCloses(*window);
    sim().runUntilIdle();
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::accessory)
        << "the closed window has left the screen by then";
    // The full list also shows what did not happen: minimising and restoring the window added no
    // request, because the policy stayed regular.
    EXPECT_EQ(application().policyRequests,
              (std::vector{ActivationPolicy::accessory, ActivationPolicy::regular,
                           ActivationPolicy::accessory}));
}

// With every feature off the rule gives regular with or without a window. The simulated
// application is regular from the start, so the whole run must pass without a single request.
TEST_F(DockIconControllerTest, AllOffStaysRegularAsWindowsComeAndGo) {
    setPreferences(false, false, false);
    auto controller = DockIconController::make();
    auto window = settingsWindow();
    window->makeKeyAndOrderFront();
    sim().runUntilIdle();
    window->close();
    sim().runUntilIdle();
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::regular);
    EXPECT_TRUE(application().policyRequests.empty());
}

TEST_F(DockIconControllerTest, PreferencesActAtOnceAndStayTracked) {
    setPreferences(false, false, false);
    auto controller = DockIconController::make();
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::regular);

    preferences().setDrawsRainbowAppleLogo(true);
    // The flag belongs to window notifications alone. A preference change is already queued by
    // itself, and running the pending work applies it.
    EXPECT_FALSE(controller->isUpdateScheduled) << "not through the coalescing step";
    sim().queue().runPending();
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::accessory);

    preferences().setDrawsRainbowAppleLogo(false);
    // A tracking that was not renewed after it fired would miss this second change, and the policy
    // would stay accessory.
    sim().queue().runPending();
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::regular) << "armed again";

    // Repeats the on and off cycle for the other two setters. Each is switched off again, so the
    // next one starts with every feature off and is alone responsible for the change.
    for (auto set :
         {&model::Preferences::setShowsStatusItem, &model::Preferences::setReplacesAppleMenu}) {
        (preferences().*set)(true);
        sim().queue().runPending();
        EXPECT_EQ(application().activationPolicy(), ActivationPolicy::accessory);
        (preferences().*set)(false);
        sim().queue().runPending();
        EXPECT_EQ(application().activationPolicy(), ActivationPolicy::regular);
    }
}

TEST_F(DockIconControllerTest, WhileHiddenNothingChangesAndTheNextChangeApplies) {
    setPreferences(true, false, false);
    auto controller = DockIconController::make();
    // Set after the controller is made, so the accessory policy is already in place and the window
    // shown next must not alter it.
    application().hidden = true;
    auto window = settingsWindow();
    window->makeKeyAndOrderFront();
    sim().runUntilIdle();
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::accessory);

    application().hidden = false;
    // The policy still has to catch up with the window that was shown while hidden; this
    // notification gives the rule its next run.
    platform::notificationCenter().post(platform::windowDidUpdateNotification);
    sim().runUntilIdle();
    EXPECT_EQ(application().activationPolicy(), ActivationPolicy::regular);
}

TEST_F(DockIconControllerTest, AGoneControllerHearsNothing) {
    setPreferences(true, false, false);
    auto controller = DockIconController::make();
    EXPECT_EQ(controller->observations.size(), 2u);
    // A repeated call must add nothing, or each notification would be heard twice.
    controller->installWindowObservers();
    EXPECT_EQ(controller->observations.size(), 2u) << "installed once";

    platform::notificationCenter().post(platform::windowDidUpdateNotification);
    preferences().setShowsStatusItem(false);
    // Both paths have work outstanding here: the notification has scheduled an evaluation and the
    // preference has changed. The controller goes before the queue runs, so whatever is queued
    // must cope with its absence.
    controller.reset();
    application().policyRequests.clear();
    int reads = application().windowListReads;
    sim().runUntilIdle();
    // Posted after the queue is empty, this covers the observers themselves, which must have gone
    // with the controller.
    platform::notificationCenter().post(platform::windowWillCloseNotification);
    sim().runUntilIdle();
    EXPECT_EQ(application().windowListReads, reads);
    EXPECT_TRUE(application().policyRequests.empty());
}

TEST_F(DockIconControllerTest, RemovedObserversStopTheWindowEvaluations) {
    setPreferences(true, false, false);
    auto controller = DockIconController::make();
    controller->removeWindowObservers();
    EXPECT_TRUE(controller->observations.empty());
    int reads = application().windowListReads;
    platform::notificationCenter().post(platform::windowDidUpdateNotification);
    sim().runUntilIdle();
    EXPECT_EQ(application().windowListReads, reads);
    // After removal the list is empty, so installing works again, and one notification leads to
    // one read, not two.
    controller->installWindowObservers();
    platform::notificationCenter().post(platform::windowDidUpdateNotification);
    sim().runUntilIdle();
    EXPECT_EQ(application().windowListReads, reads + 1);
}

} // namespace
