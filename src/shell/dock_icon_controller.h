#pragma once

#include <memory>
#include <vector>

#include "platform/notification_center.h"

namespace shell {

// Switches the application between the regular policy (a task-bar presence and a menu of its
// own) and the accessory policy (none): regular while one of its titled windows is shown or
// minimised, or when none of the menu-bar features is on; accessory otherwise. Made once at
// start-up, after the status item controller, and kept for the run. Main thread.
class DockIconController : public std::enable_shared_from_this<DockIconController> {
public:
    // Tracks the three preferences, observes the windows and applies the rule once.
    static std::shared_ptr<DockIconController> make();
    ~DockIconController();
    DockIconController(const DockIconController&) = delete;
    DockIconController& operator=(const DockIconController&) = delete;

    // The window observers; empty until installed and after removal.
    std::vector<platform::NotificationCenter::Observation> observations;
    // One deferred evaluation is queued on the main queue.
    bool isUpdateScheduled = false;

    // Evaluates the rule and applies it at once.
    void updateActivationPolicy();
    // One evaluation on a later turn of the main queue; requests before that turn merge.
    void scheduleActivationPolicyUpdate();
    void installWindowObservers();
    void removeWindowObservers();
    // Reads the three preferences inside one-shot tracking, with preferencesChanged as the
    // change handler.
    void trackPreferences();
    // A main-queue task that arms the tracking again, then applies the rule.
    void preferencesChanged();

private:
    DockIconController() = default;
};

} // namespace shell
