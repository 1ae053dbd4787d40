#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// A request of another launch for one of the program's services: the service's message and the
// files as a text/uri-list.
struct ServiceRequest {
    std::string message;
    std::string uriList;
    friend bool operator==(const ServiceRequest&, const ServiceRequest&) = default;
};

// Keeps one copy of the program running in the user's session: the first launch claims the
// program's place, and a later launch asks that copy to come forward instead of running, or hands
// it a service request. A launch whose environment holds the new-instance marker
// (newInstanceEnvironmentVariable, application_launcher.h) never hands over: it is the copy that
// a running program started in its own place.
class SingleInstance {
public:
    // The answer to a service request: none when it was taken, else the error text.
    using ServiceReply = std::function<void(std::optional<std::string> error)>;
    using ServiceHandler = std::function<void(ServiceRequest request, ServiceReply reply)>;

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
    // As claim(), but a running copy is handed the request instead of being asked to come
    // forward; when it was (handedOver), error holds its answer.
    virtual Claim claim(std::function<void()> onActivate, const ServiceRequest& request,
                        std::optional<std::string>& error) = 0;
    // Gives up the claim, so that a new copy can take it; no more requests come.
    virtual void release() = 0;

    // Where the service requests of later launches go, on the main queue; set before claim().
    // Without a handler they are refused.
    void setServiceHandler(ServiceHandler handler) { serviceHandler_ = std::move(handler); }
    const ServiceHandler& serviceHandler() const { return serviceHandler_; }

private:
    ServiceHandler serviceHandler_;
};

SingleInstance& singleInstance();

} // namespace platform
