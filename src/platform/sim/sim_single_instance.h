#pragma once

#include <functional>

#include "platform/desktop/single_instance.h"

namespace platform::sim {

// The session as the test sets it: whether another copy runs and answers. A test plays a later
// launch with anotherLaunch().
class SimSingleInstance : public SingleInstance {
public:
    Claim claim(std::function<void()> onActivate) override;
    // Another launch asks this copy to come forward: the handler runs on the main queue. False
    // when this copy holds no claim.
    bool anotherLaunch();

    Claim answer = Claim::first;
    int claims = 0;

private:
    std::function<void()> onActivate_;
};

} // namespace platform::sim
