/*
 * Holds the process's installed System and controls how systems are swapped and torn down.
 * Background work is stopped before any facility goes, so tasks that are still running find what
 * they use.
 */
#include "platform/system.h"

#include <cstdio>

#include "platform/desktop/workspace.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"

namespace platform {

namespace {
std::unique_ptr<System>& installed() {
    static std::unique_ptr<System> system;
    return system;
}
} // namespace

System::System() {
    provide<NotificationCenter>(std::make_unique<NotificationCenter>());
    provide<WorkspaceNotificationCenter>(std::make_unique<WorkspaceNotificationCenter>());
}

System::~System() {
    // Does nothing more if a derived destructor has already called it, as both containers are then
    // empty.
    destroyFacilities();
}

void System::stopBackgroundWork() {
    if (auto* queue = find<BackgroundQueue>())
        queue->cancelAndWait();
}

void System::destroyFacilities() {
    stopBackgroundWork();
    // Popping from the back guarantees newest first, an order that clear() doesn't promise.
    while (!owned_.empty())
        owned_.pop_back();
    facilities_.clear();
}

System& System::current() {
    auto& system = installed();
    if (!system) {
        std::fputs("platform::System used before one was installed\n", stderr);
        std::abort();
    }
    return *system;
}

bool System::isInstalled() {
    return installed() != nullptr;
}

std::unique_ptr<System> System::install(std::unique_ptr<System> system) {
    if (auto& current = installed(); current && current != system)
        current->stopBackgroundWork();
    // Ownership of the old system passes to the caller, so its destructor runs only after the new
    // one is current.
    auto previous = std::move(installed());
    installed() = std::move(system);
    return previous;
}

void System::missing(const std::type_info& type) {
    std::fprintf(stderr, "platform::System has no facility %s\n", type.name());
    std::abort();
}

} // namespace platform
