#include "platform/sim/sim_single_instance.h"

#include "platform/main_queue.h"

namespace platform::sim {

SingleInstance::Claim SimSingleInstance::claim(std::function<void()> onActivate) {
    ++claims;
    if (answer == Claim::first || answer == Claim::unavailable)
        onActivate_ = answer == Claim::first ? std::move(onActivate) : nullptr;
    return answer;
}

bool SimSingleInstance::anotherLaunch() {
    if (!onActivate_)
        return false;
    mainQueue().post(onActivate_);
    return true;
}

} // namespace platform::sim
