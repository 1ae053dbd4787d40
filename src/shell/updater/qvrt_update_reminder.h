#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/desktop/user_notifications.h"
#include "platform/network/software_update.h"

namespace shell {

// Quiet reminders of scheduled updates: while the program is not active and may post
// notifications, a scheduled update is held back and a notification tells of it; a click on it
// brings the program forward and shows the update. Main thread only.
class QVRTUpdateReminder : public platform::UpdatePresentationDelegate,
                           public platform::UserNotificationCenterDelegate,
                           public std::enable_shared_from_this<QVRTUpdateReminder> {
public:
    static constexpr std::string_view notificationIdentifier = "QVRTUpdateAvailable";
    static constexpr std::string_view notificationBody = "Click to see it and download it.";

    // Shows the pending update in front of the user.
    std::function<void()> showUpdateInFocus;
    bool canPostNotification = false;
    bool hasRequestedAuthorization = false;

    // Makes this the centre's delegate, and asks for permission once per process.
    void requestNotificationAuthorization();

    bool supportsQuietReminders() override { return true; }
    bool shouldShowScheduledUpdateNow(const platform::UpdateItem& update,
                                      bool immediateFocus) override;
    void willShowUpdate(bool handleShowingUpdate, const platform::UpdateItem& update,
                        const platform::UpdateState& state) override;
    void updateGotAttention(const platform::UpdateItem& update) override;
    void updateFlowWillEnd() override;

    void willPresentNotification(const platform::NotificationRequest& request,
                                 std::function<void(unsigned options)> completion) override;
    void didReceiveNotificationResponse(const platform::NotificationResponse& response,
                                        std::function<void()> completion) override;
    void handleNotificationResponse(const platform::NotificationResponse& response,
                                    const std::function<void()>& completion);

    void postUpdateNotification(const platform::UpdateItem& update);

private:
    void removeDeliveredNotification();
};

// The program's name for the notification title: the display name, else the bundle name, else
// the process name.
std::string appDisplayName();

} // namespace shell
