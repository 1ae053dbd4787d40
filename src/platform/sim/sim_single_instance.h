#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/single_instance.h"

namespace platform::sim {

// The session as the test sets it: whether another copy runs and answers, and what it answers a
// service request. A test plays a later launch with anotherLaunch() or anotherLaunchRequests().
class SimSingleInstance : public SingleInstance {
public:
    Claim claim(std::function<void()> onActivate) override;
    Claim claim(std::function<void()> onActivate, const ServiceRequest& request,
                std::optional<std::string>& error) override;
    void release() override;

    // Another launch asks this copy to come forward: the handler runs on the main queue. False
    // when this copy holds no claim.
    bool anotherLaunch();
    // Another launch hands this copy a request; its reply is recorded in replies. False when this
    // copy holds no claim.
    bool anotherLaunchRequests(ServiceRequest request);

    Claim answer = Claim::first;
    // What the other copy answers a handed-over request.
    std::optional<std::string> otherCopysAnswer;
    int claims = 0;
    int releases = 0;
    std::vector<ServiceRequest> handedOver;
    std::vector<std::optional<std::string>> replies;

private:
    std::function<void()> onActivate_;
    bool claimed_ = false;
};

} // namespace platform::sim
