#pragma once

#include <functional>

#include "platform/desktop/application_launcher.h"

namespace platform::linux_desktop {

// Starts <tree>/bin/pomodeck-revela of an install tree, detached (no zombie is left), with an
// argument vector and the new-instance marker in its environment. Before it starts, the running
// program gives up its single-instance claim, so that the copy can take it.
class DetachedLauncher : public ApplicationLauncher {
public:
    explicit DetachedLauncher(std::function<void()> releaseInstance)
        : releaseInstance_(std::move(releaseInstance)) {}
    void openNewInstance(const Url& application, Completion completion) override;

private:
    std::function<void()> releaseInstance_;
};

} // namespace platform::linux_desktop
