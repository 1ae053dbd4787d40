/*
 * Plays the claim on being the only copy of the application. claim() decides whether requests from
 * later launches are accepted; they then reach this copy as tasks on the main queue, and release()
 * ends that.
 */
#include "platform/sim/sim_single_instance.h"

#include "platform/main_queue.h"

namespace platform::sim {

SingleInstance::Claim SimSingleInstance::claim(std::function<void()> onActivate) {
    ++claims;
    claimed_ = answer == Claim::first;
    if (answer == Claim::first || answer == Claim::unavailable)
        onActivate_ = answer == Claim::first ? std::move(onActivate) : nullptr;
    return answer;
}

SingleInstance::Claim SimSingleInstance::claim(std::function<void()> onActivate,
                                               const ServiceRequest& request,
                                               std::optional<std::string>& error) {
    // Goes through the other overload, so claims rises by one here too; error stays untouched
    // unless the request was handed over.
    auto claim = this->claim(std::move(onActivate));
    if (claim == Claim::handedOver) {
        handedOver.push_back(request);
        error = otherCopysAnswer;
    }
    return claim;
}

void SimSingleInstance::release() {
    ++releases;
    claimed_ = false;
    onActivate_ = nullptr;
}

bool SimSingleInstance::anotherLaunch() {
    if (!onActivate_)
        return false;
    mainQueue().post(onActivate_);
    return true;
}

bool SimSingleInstance::anotherLaunchRequests(ServiceRequest request) {
    if (!claimed_)
        return false;
    // The service handler is looked up when the task runs, so one set after this call still gets
    // the request.
    mainQueue().post([this, request = std::move(request)]() mutable {
        auto reply = [this](std::optional<std::string> error) { replies.push_back(error); };
        if (!serviceHandler())
            return reply("Pomodeck Revela does not take such requests.");
        serviceHandler()(std::move(request), reply);
    });
    return true;
}

} // namespace platform::sim
