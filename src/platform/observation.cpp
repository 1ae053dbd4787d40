/*
 * Links reads of observable properties to a callback that fires once on the next change. While
 * apply runs, a thread-local tracker is current, and each access() files it under that property in
 * the registrar's state. A later changed() marks the waiting trackers fired and calls them.
 * Registrars own the trackers strongly through their armed lists and look them up weakly by
 * property, so a tracker whose apply reads nothing dies at once.
 */
#include "platform/observation.h"

#include <limits>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/main_queue.h"

namespace platform {

namespace {

struct Tracker {
    std::function<void()> onChange;
    bool fired = false;
    // The properties recorded, by registrar: a property read many times is recorded once.
    std::set<std::pair<const void*, int>> recorded;
};

thread_local std::shared_ptr<Tracker> currentTracker;
// Recorded with a registrar that keeps the tracker alive, beside the properties.
constexpr int armedMark = std::numeric_limits<int>::min();

} // namespace

struct ObservationRegistrar::State {
    std::map<int, std::vector<std::weak_ptr<Tracker>>> trackers;
    // Trackers are kept alive by the registrars that may fire them.
    std::vector<std::shared_ptr<Tracker>> armed;
};

ObservationRegistrar::ObservationRegistrar() : state_(std::make_shared<State>()) {}
ObservationRegistrar::~ObservationRegistrar() = default;

void ObservationRegistrar::access(int property) const {
    if (!currentTracker)
        return;
    auto& recorded = currentTracker->recorded;
    if (!recorded.emplace(state_.get(), property).second)
        return;
    state_->trackers[property].push_back(currentTracker);
    if (!recorded.emplace(state_.get(), armedMark).second)
        return;
    // Trackers that fired through another registrar, or were given up, linger here; sweep them
    // now and then.
    if (state_->armed.size() >= 64 && state_->armed.size() % 64 == 0) {
        std::erase_if(state_->armed, [](const std::shared_ptr<Tracker>& t) { return t->fired; });
        for (auto& [key, list] : state_->trackers)
            std::erase_if(list, [](const std::weak_ptr<Tracker>& t) {
                auto tracker = t.lock();
                return !tracker || tracker->fired;
            });
    }
    state_->armed.push_back(currentTracker);
}

void ObservationRegistrar::changed(int property) {
    auto it = state_->trackers.find(property);
    if (it == state_->trackers.end())
        return;
    // The list leaves the state before any callback runs, so a callback can read the same property
    // and arm a new tracker. A tracker that read properties 1 and 2 and fires on 1 may stay listed
    // under 2, where the fired flag makes it skipped.
    auto waiting = std::move(it->second);
    state_->trackers.erase(it);
    std::vector<std::shared_ptr<Tracker>> due;
    for (auto& weak : waiting)
        if (auto tracker = weak.lock(); tracker && !tracker->fired) {
            tracker->fired = true;
            due.push_back(tracker);
        }
    std::erase_if(state_->armed, [](const std::shared_ptr<Tracker>& t) { return t->fired; });
    for (auto& tracker : due)
        tracker->onChange();
}

namespace {
std::shared_ptr<Tracker> track(const std::function<void()>& apply, std::function<void()> onChange) {
    auto tracker = std::make_shared<Tracker>();
    tracker->onChange = std::move(onChange);
    // Nested tracking puts the outer tracker aside, so reads inside the inner apply count for the
    // inner one only.
    auto outer = std::exchange(currentTracker, tracker);
    apply();
    currentTracker = std::move(outer);
    tracker->recorded.clear();
    return tracker;
}
} // namespace

void withObservationTracking(const std::function<void()>& apply, std::function<void()> onChange) {
    track(apply, std::move(onChange));
}

std::shared_ptr<void> trackChanges(const std::function<void()>& apply,
                                   std::function<void()> onChange) {
    std::weak_ptr<Tracker> tracker = track(apply, std::move(onChange));
    // Given up, the tracker counts as fired: it never calls, and the registrars sweep it away.
    return std::shared_ptr<void>(nullptr, [tracker](void*) {
        if (auto given = tracker.lock()) {
            given->fired = true;
            given->onChange = nullptr;
        }
    });
}

namespace {

struct Follower : std::enable_shared_from_this<Follower> {
    std::function<void()> read;
    std::function<void()> act;

    void arm() {
        std::weak_ptr<Follower> weak = weak_from_this();
        withObservationTracking(read, [weak] {
            // Tracking is over until this task runs, so several changes before it lead to one
            // act(). Arming first lets changes made by act() itself be noticed. The weak pointer
            // lets the dropped handle end the chain.
            mainQueue().post([weak] {
                if (auto self = weak.lock()) {
                    self->arm();
                    self->act();
                }
            });
        });
    }
};

} // namespace

std::shared_ptr<void> followChanges(std::function<void()> read, std::function<void()> act) {
    auto follower = std::make_shared<Follower>();
    follower->read = std::move(read);
    follower->act = std::move(act);
    // Must follow make_shared, since weak_from_this() is empty until a shared_ptr owns the object.
    follower->arm();
    return follower;
}

} // namespace platform
