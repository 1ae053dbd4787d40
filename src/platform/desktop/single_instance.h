#pragma once

#include <functional>

namespace platform {

// Keeps one copy of the program running in the user's session: the first launch claims the
// program's place, and a later launch asks that copy to come forward instead of running.
class SingleInstance {
public:
    enum class Claim {
        // This copy runs; another launch's request comes to the handler given to claim().
        first,
        // Another copy runs and took the request to come forward.
        handedOver,
        // Another copy runs but did not answer.
        unanswered,
        // The session offers no way to tell (no session bus): this copy runs alone.
        unavailable,
    };

    virtual ~SingleInstance() = default;
    // Once, before the program loads its data. The handler runs on the main queue, once for
    // each request.
    virtual Claim claim(std::function<void()> onActivate) = 0;
};

SingleInstance& singleInstance();

} // namespace platform
