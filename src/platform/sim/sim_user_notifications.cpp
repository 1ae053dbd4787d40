/*
 * Plays the user's side of notifications: permission requests wait until the test answers them,
 * oldest first, and added requests land in delivered unless the active application keeps them
 * back. The completions given to the delegate write to local variables, so they must be called
 * before the delegate method returns.
 */
#include "platform/sim/sim_user_notifications.h"

#include <algorithm>

namespace platform::sim {

void SimUserNotificationCenter::requestAuthorization(unsigned options,
                                                     AuthorizationCompletion completion) {
    authorizationRequests.push_back(options);
    waiting_.push_back(std::move(completion));
}

bool SimUserNotificationCenter::answerAuthorization(bool granted, std::optional<Failure> error) {
    if (waiting_.empty())
        return false;
    // Removed before it is called, so a completion may ask for authorization again.
    auto completion = std::move(waiting_.front());
    waiting_.erase(waiting_.begin());
    completion(granted, std::move(error));
    return true;
}

void SimUserNotificationCenter::add(const NotificationRequest& request) {
    added.push_back(request);
    // Only an active application is asked. Without a delegate, an answer or the banner bit, the
    // request stays in added alone; for an inactive application it is delivered directly.
    if (application_.isActive()) {
        auto delegate = this->delegate();
        if (!delegate)
            return;
        std::optional<unsigned> answer;
        delegate->willPresentNotification(request,
                                          [&answer](unsigned options) { answer = options; });
        presentationAnswers.push_back(answer.value_or(0));
        if (!answer || !(*answer & notification_presentation::banner))
            return;
    }
    // A repeated identifier replaces the old entry and moves to the end: a, b followed by a new a
    // gives b, a.
    std::erase_if(delivered, [&](const NotificationRequest& existing) {
        return existing.identifier == request.identifier;
    });
    delivered.push_back(request);
}

void SimUserNotificationCenter::removeDeliveredNotifications(
    const std::vector<std::string>& identifiers) {
    // Recorded even when no delivered notification matches.
    removals.push_back(identifiers);
    std::erase_if(delivered, [&](const NotificationRequest& existing) {
        return std::ranges::find(identifiers, existing.identifier) != identifiers.end();
    });
}

bool SimUserNotificationCenter::respond(const NotificationRequest& request,
                                        const std::string& action) {
    auto delegate = this->delegate();
    if (!delegate)
        return false;
    bool completed = false;
    delegate->didReceiveNotificationResponse({request, action}, [&completed] { completed = true; });
    return completed;
}

} // namespace platform::sim
