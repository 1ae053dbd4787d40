/*
 * Simulates titled windows and the notifications that go with them. A peer enters its window in
 * the system's list and lookup map when built and leaves both when destroyed, so the system must
 * outlive it. Changes made by the program arrive in windowChanged, which counts them and posts;
 * actions of the user go the other way, into the window through systemChangedState.
 */
#include "platform/sim/sim_windows.h"

#include <algorithm>

#include "platform/notification_center.h"
#include "platform/system.h"

namespace platform::sim {

SimWindowPeer::SimWindowPeer(Window& window, SimTitledWindows& system)
    : window_(window), system_(system) {
    system_.windows_.push_back(&window_);
    system_.peers_[&window_] = this;
    ++system_.created_;
}

SimWindowPeer::~SimWindowPeer() {
    std::erase(system_.windows_, &window_);
    system_.peers_.erase(&window_);
}

void SimWindowPeer::windowChanged(WindowAspect aspect) {
    ++calls_[aspect];
    if (aspect == WindowAspect::closed)
        notificationCenter().post(windowWillCloseNotification);
    else if (aspect == WindowAspect::ordering)
        notificationCenter().post(windowDidUpdateNotification);
}

int SimWindowPeer::calls(WindowAspect aspect) const {
    auto it = calls_.find(aspect);
    return it == calls_.end() ? 0 : it->second;
}

SimWindowPeer* SimWindowPeer::of(const Window& window) {
    // Searches the installed system only, and aborts if that has no SimTitledWindows. The result
    // is null for a window without a live peer.
    auto& system = System::current().get<SimTitledWindows>();
    auto it = system.peers_.find(&window);
    return it == system.peers_.end() ? nullptr : it->second;
}

std::unique_ptr<WindowPeer> SimTitledWindows::makeWindowPeer(Window& window) {
    return std::make_unique<SimWindowPeer>(window, *this);
}

void SimTitledWindows::userCloses(Window& window) {
    // The closing notice goes out before the state changes, whereas minimising and restoring post
    // after it.
    notificationCenter().post(windowWillCloseNotification);
    window.systemChangedState(false, false);
}

void SimTitledWindows::userMinimizes(Window& window) {
    window.systemChangedState(false, true);
    notificationCenter().post(windowDidUpdateNotification);
}

void SimTitledWindows::userRestores(Window& window) {
    window.systemChangedState(true, false);
    notificationCenter().post(windowDidUpdateNotification);
}

} // namespace platform::sim
