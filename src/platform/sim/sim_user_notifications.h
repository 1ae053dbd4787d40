#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/user_notifications.h"
#include "platform/sim/sim_application.h"

namespace platform::sim {

// Records requests and deliveries. A permission request waits until the test answers it; while
// the application is active the delegate is asked how to present, and only a banner is delivered.
class SimUserNotificationCenter : public UserNotificationCenter {
public:
    explicit SimUserNotificationCenter(const Application& application)
        : application_(application) {}

    void requestAuthorization(unsigned options, AuthorizationCompletion completion) override;
    void add(const NotificationRequest& request) override;
    void removeDeliveredNotifications(const std::vector<std::string>& identifiers) override;

    // Answers the oldest waiting permission request; false when none waits.
    bool answerAuthorization(bool granted, std::optional<Failure> error = std::nullopt);
    // The user clicks a delivered notification (or one of its actions). Returns whether the
    // delegate called the completion; false also when there is no delegate.
    bool respond(const NotificationRequest& request,
                 const std::string& action = defaultNotificationActionIdentifier);

    std::vector<unsigned> authorizationRequests;
    std::vector<NotificationRequest> added;
    std::vector<NotificationRequest> delivered;
    std::vector<std::vector<std::string>> removals;
    // What the delegate answered each time it was asked how to present.
    std::vector<unsigned> presentationAnswers;

private:
    const Application& application_;
    std::vector<AuthorizationCompletion> waiting_;
};

} // namespace platform::sim
