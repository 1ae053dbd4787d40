/*
 * Implements the updater's property observation: the caller's handle owns the observer while the
 * list holds it weakly, so dropping the handle ends the observation, and the dead entry is erased
 * at the next observe().
 */
#include "platform/network/software_update.h"

#include "platform/system.h"

namespace platform {

struct Updater::Observer {
    Property property;
    Handler handler;
};

Updater::Updater() = default;
Updater::~Updater() = default;

std::shared_ptr<void> Updater::observe(Property property, unsigned options, Handler handler) {
    auto observer = std::make_shared<Observer>(Observer{property, std::move(handler)});
    std::erase_if(observers_, [](const std::weak_ptr<Observer>& weak) { return weak.expired(); });
    observers_.push_back(observer);
    if (options & key_value_options::initial)
        observer->handler(*this);
    return observer;
}

void Updater::didChange(Property property) {
    // A handler may end observations or start new ones: call those that were there, still live.
    auto due = observers_;
    for (auto& weak : due)
        if (auto observer = weak.lock(); observer && observer->property == property)
            observer->handler(*this);
}

SoftwareUpdate& softwareUpdate() {
    return facility<SoftwareUpdate>();
}

} // namespace platform
