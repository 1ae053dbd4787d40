/*
 * Keeps a set of overlay panels matched to the title rectangles that AppleMenuGeometry reports.
 * Notifications, pointer moves, preference changes and a repeating timer all lead to
 * rebuildOverlays, which compares frames and touches only panels that differ. A trigger also
 * stamps lastChange, and the timer stays at its fast rate until that stamp is old enough.
 * Callbacks hold the controller weakly, so one that fires after it has gone does not reach it.
 */
#include "shell/apple_menu_overlay_controller.h"

#include <chrono>

#include "model/preferences.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/screens.h"
#include "platform/desktop/window_server.h"
#include "platform/desktop/workspace.h"
#include "platform/observation.h"
#include "platform/system.h"
#include "shell/apple_menu_geometry.h"
#include "shell/long_lived_tasks.h"

namespace shell {

using namespace std::chrono_literals;
using platform::Rect;

namespace {

// About 125 ticks a second in the fast phase and 10 in the slow one; the phase ends 400 ms after
// the last change.
constexpr auto fastInterval = 8ms;
constexpr auto slowInterval = 100ms;
constexpr auto fastPhase = 400ms;

} // namespace

AppleMenuOverlayController::AppleMenuOverlayController(ShowMenu showMenu,
                                                       MenuBarAppearance menuBarAppearance)
    : showMenu(std::move(showMenu)), menuBarAppearance(std::move(menuBarAppearance)),
      lastChange(platform::steadyNow()) {}

std::shared_ptr<AppleMenuOverlayController>
AppleMenuOverlayController::make(ShowMenu showMenu, MenuBarAppearance menuBarAppearance) {
    // start() calls weak_from_this(), which gives an empty pointer until a shared pointer owns the
    // object, so it cannot run from the constructor.
    std::shared_ptr<AppleMenuOverlayController> controller(
        new AppleMenuOverlayController(std::move(showMenu), std::move(menuBarAppearance)));
    controller->start();
    return controller;
}

void AppleMenuOverlayController::start() {
    observeNotification(platform::screenParametersChangedNotification,
                        platform::notificationCenter());
    observeNotification(platform::activeSpaceChangedNotification,
                        platform::workspaceNotificationCenter());
    observeNotification(platform::applicationActivatedNotification,
                        platform::workspaceNotificationCenter());
    trackOverlayPreferences();
    std::weak_ptr<AppleMenuOverlayController> weak = weak_from_this();
    pointerMonitor = platform::pointer().addGlobalMouseMovedMonitor([weak] {
        if (auto self = weak.lock())
            self->pointerMoved();
    });
    keepForTheRun(pointerMonitor);
    rebuildOverlays();
    // No timer exists yet, so this starts the slow one. Its first tick normally comes within 400
    // ms of the lastChange set at construction and therefore switches to the fast rate.
    setHeartbeat(false);
}

void AppleMenuOverlayController::observeNotification(const std::string& name,
                                                     platform::NotificationCenter& center) {
    std::weak_ptr<AppleMenuOverlayController> weak = weak_from_this();
    // The handler only posts, so the rebuild runs in a later turn of the main queue and not while
    // the notification is being delivered.
    auto observation = std::make_shared<platform::NotificationCenter::Observation>(center.observe(
        name, [weak] { platform::mainQueue().post([weak] { environmentChanged(weak); }); }));
    observations.push_back(observation);
    keepForTheRun(observation);
}

void AppleMenuOverlayController::environmentChanged(
    const std::weak_ptr<AppleMenuOverlayController>& weak) {
    // Both are shared static state, so they are reset even when the controller has gone, and
    // before the rebuild, which would otherwise work from the old window list.
    AppleMenuGeometry::menuBarWindowCache().clear();
    AppleMenuGeometry::lastMenuBarRescan().reset();
    auto self = weak.lock();
    if (!self)
        return;
    self->lastChange = platform::steadyNow();
    self->rebuildOverlays();
    self->setHeartbeat(true);
}

// Goes through all panels because the caller does not say which was pressed; those without a
// highlight are unaffected.
void AppleMenuOverlayController::menuDidClose() {
    for (auto& window : windows)
        window->removeHighlight();
}

// Returns whether any panel was added, moved or removed. With both preferences off there are no
// targets, so every panel becomes spare and is ordered out.
bool AppleMenuOverlayController::rebuildOverlays() {
    auto& preferences = model::Preferences::shared();
    std::vector<Rect> targets;
    if (preferences.replacesAppleMenu() || preferences.drawsRainbowAppleLogo())
        targets = AppleMenuGeometry::appleMenuTitleRects();
    std::vector<Rect> remaining = targets;
    std::vector<std::shared_ptr<AppleMenuOverlayWindow>> kept, spare;
    for (auto& window : windows) {
        auto match = std::find(remaining.begin(), remaining.end(), window->frame());
        if (match != remaining.end()) {
            // Each target is claimed once, so a second panel with the same frame becomes spare.
            remaining.erase(match);
            kept.push_back(window);
        } else {
            spare.push_back(window);
        }
    }
    if (remaining.empty() && spare.empty())
        return false;
    std::weak_ptr<AppleMenuOverlayController> weak = weak_from_this();
    for (auto& r : remaining) {
        // A panel with the same left edge is moved instead of remade, as when a menu bar changes
        // only in height: a 24-point panel at x 0 takes over a 37-point target at x 0.
        auto sameEdge = std::find_if(spare.begin(), spare.end(),
                                     [&](auto& w) { return w->frame().minX() == r.minX(); });
        if (sameEdge != spare.end()) {
            // Copied before the erase, which invalidates the iterator and drops the list's own
            // reference.
            auto window = *sameEdge;
            spare.erase(sameEdge);
            window->setFrame(r, false);
            kept.push_back(window);
            continue;
        }
        // The controller owns the panels, so a strong pointer in their callbacks would make a
        // cycle and keep both alive.
        auto window = AppleMenuOverlayWindow::make(r, [weak](platform::Point point) {
            if (auto self = weak.lock())
                self->showMenu(point);
        });
        window->menuBarAppearance = [weak]() -> std::optional<platform::Appearance> {
            auto self = weak.lock();
            return self ? self->menuBarAppearance() : std::nullopt;
        };
        window->pointerEntered = [weak] {
            if (auto self = weak.lock())
                self->prepareMenu();
        };
        window->orderFrontRegardless();
        kept.push_back(window);
    }
    for (auto& window : spare)
        window->orderOut();
    windows = std::move(kept);
    return true;
}

void AppleMenuOverlayController::setHeartbeat(bool fast) {
    // A running timer already at the wanted rate is left alone; restarting it on every pointer
    // move would keep pushing its next tick back. The same rate without a timer falls through and
    // starts one.
    if (fast == heartbeatIsActive) {
        if (heartbeat)
            return;
    } else {
        heartbeatIsActive = fast;
        if (heartbeat)
            heartbeat->invalidate();
    }
    std::weak_ptr<AppleMenuOverlayController> weak = weak_from_this();
    heartbeat = platform::mainQueue().startTimer(fast ? fastInterval : slowInterval, true, [weak] {
        if (auto self = weak.lock())
            self->heartbeatTick();
    });
}

void AppleMenuOverlayController::heartbeatTick() {
    // Only a real difference renews the stamp, so the fast phase runs out once the panels have
    // settled: 392 ms after the last change is still fast, 400 ms is slow.
    if (rebuildOverlays())
        lastChange = platform::steadyNow();
    setHeartbeat(platform::steadyNow() - lastChange < fastPhase);
}

void AppleMenuOverlayController::pointerMoved() {
    bool near = isPointerNearMenuBar();
    // The first move out of the band still passes, so leaving it triggers one more rebuild.
    if (!near && !pointerWasNearMenuBar)
        return;
    pointerWasNearMenuBar = near;
    lastChange = platform::steadyNow();
    rebuildOverlays();
    setHeartbeat(true);
}

bool AppleMenuOverlayController::isPointerNearMenuBar() const {
    auto location = platform::pointer().mouseLocation();
    // The top edge is maxY: for a screen from y 0 to 900 the band is 860 to 900, both ends
    // included.
    for (auto& frame : platform::screens().frames())
        if (frame.minX() <= location.x && location.x <= frame.maxX() &&
            frame.maxY() - pointerBandHeight <= location.y && location.y <= frame.maxY())
            return true;
    return false;
}

void AppleMenuOverlayController::trackOverlayPreferences() {
    std::weak_ptr<AppleMenuOverlayController> weak = weak_from_this();
    // The two reads are made only to be tracked; their values are dropped. The change handler sets
    // the tracking up anew through overlayPreferencesChanged.
    platform::withObservationTracking(
        [] {
            auto& preferences = model::Preferences::shared();
            preferences.replacesAppleMenu();
            preferences.drawsRainbowAppleLogo();
        },
        [weak] {
            platform::mainQueue().post([weak] {
                if (auto self = weak.lock())
                    self->overlayPreferencesChanged();
            });
        });
}

void AppleMenuOverlayController::overlayPreferencesChanged() {
    // Tracks again before reading the value, so a change that comes after the read is followed
    // too.
    trackOverlayPreferences();
    bool replaces = model::Preferences::shared().replacesAppleMenu();
    for (auto& window : windows) {
        // Existing panels are switched here because rebuildOverlays compares only frames and would
        // keep them as they are; panels it makes read the preference in setUp.
        window->setIgnoresMouseEvents(!replaces);
        if (auto* view = window->overlayView()) {
            view->isInteractive = replaces;
            view->setNeedsDisplay(true);
        }
    }
    lastChange = platform::steadyNow();
    rebuildOverlays();
    setHeartbeat(true);
}

} // namespace shell
