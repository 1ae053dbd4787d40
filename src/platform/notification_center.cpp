/*
 * Delivers named notifications to handlers kept in a map keyed by rising tokens, so map order is
 * the order of registration. An Observation holds its token and a weak link to the centre, through
 * which it removes its entry.
 */
#include "platform/notification_center.h"

#include <vector>

#include "platform/system.h"

namespace platform {

NotificationCenter::Observation::~Observation() {
    reset();
}

// Once the centre is gone the lock fails and nothing is removed; a second reset does nothing
// either.
void NotificationCenter::Observation::reset() {
    if (auto center = center_.lock())
        (*center)->remove(token_);
    center_.reset();
}

NotificationCenter::NotificationCenter() : self_(std::make_shared<NotificationCenter*>(this)) {}

// self_, declared last, is destroyed first, so Observations captured by handlers no longer reach
// the map while it is destroyed.
NotificationCenter::~NotificationCenter() = default;

NotificationCenter::Observation NotificationCenter::observe(std::string name, Handler handler) {
    auto token = nextToken_++;
    observers_[token] = Entry{std::move(name), std::make_shared<Handler>(std::move(handler))};
    return Observation(self_, token);
}

void NotificationCenter::post(const std::string& name) {
    // Handlers may add or remove observers; call the ones registered when the post began.
    std::vector<std::pair<std::uint64_t, std::shared_ptr<Handler>>> matching;
    for (auto& [token, entry] : observers_)
        if (entry.name == name)
            matching.emplace_back(token, entry.handler);
    // The shared pointer keeps a handler alive while it removes itself; the token check skips one
    // that an earlier handler removed.
    for (auto& [token, handler] : matching)
        if (observers_.contains(token))
            (*handler)();
}

void NotificationCenter::remove(std::uint64_t token) {
    observers_.erase(token);
}

NotificationCenter& notificationCenter() {
    return facility<NotificationCenter>();
}

} // namespace platform
