#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/failure.h"

namespace platform {

// What a program may ask permission for.
namespace notification_authorization {
inline constexpr unsigned sound = 2;
inline constexpr unsigned alert = 4;
} // namespace notification_authorization

// How a notification that arrives while the program is active is presented.
namespace notification_presentation {
inline constexpr unsigned sound = 2;
inline constexpr unsigned banner = 16;
} // namespace notification_presentation

// The action of a click on the notification itself.
inline const std::string defaultNotificationActionIdentifier = "default";

struct NotificationContent {
    std::string title;
    std::string body;
    // The default notification sound.
    bool sound = false;
    friend bool operator==(const NotificationContent&, const NotificationContent&) = default;
};

// A notification to deliver at once. A request with the identifier of a delivered one replaces
// it.
struct NotificationRequest {
    std::string identifier;
    NotificationContent content;
    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

// The user's answer to a delivered notification.
struct NotificationResponse {
    NotificationRequest request;
    std::string actionIdentifier;
};

// Every call comes on the main thread; each completion must be called once.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    // A notification arrives while the program is active: how to present it.
    virtual void willPresentNotification(const NotificationRequest& request,
                                         std::function<void(unsigned options)> completion) = 0;
    virtual void didReceiveNotificationResponse(const NotificationResponse& response,
                                                std::function<void()> completion) = 0;
};

// The user-notification centre. Main thread only; completions come on the main thread.
class UserNotificationCenter {
public:
    using AuthorizationCompletion = std::function<void(bool granted, std::optional<Failure>)>;

    virtual ~UserNotificationCenter() = default;

    void setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<UserNotificationCenterDelegate> delegate() const { return delegate_.lock(); }

    // Asks whether the program may post notifications with these options.
    virtual void requestAuthorization(unsigned options, AuthorizationCompletion completion) = 0;
    // Delivers the notification; a failure is not reported.
    virtual void add(const NotificationRequest& request) = 0;
    virtual void removeDeliveredNotifications(const std::vector<std::string>& identifiers) = 0;

private:
    std::weak_ptr<UserNotificationCenterDelegate> delegate_;
};

UserNotificationCenter& userNotificationCenter();

} // namespace platform
