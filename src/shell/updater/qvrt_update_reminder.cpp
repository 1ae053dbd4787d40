/*
 * Holds back scheduled updates while the program is in the background and announces them by a
 * notification instead. shouldShowScheduledUpdateNow decides, willShowUpdate posts the
 * notification, and a click comes back through handleNotificationResponse to showUpdateInFocus.
 * One identifier ties posting, removal and click together. canPostNotification starts out false,
 * so updates are shown directly until permission has been granted.
 */
#include "shell/updater/qvrt_update_reminder.h"

#include "platform/defaults/bundle.h"
#include "platform/main_queue.h"
#include "platform/session/process.h"
#include "platform/ui/application.h"

namespace shell {

void QVRTUpdateReminder::requestNotificationAuthorization() {
    auto& center = platform::userNotificationCenter();
    // Set on every call, before the early return. weak_from_this needs this object to be owned by
    // a shared_ptr; without one the delegate would be empty.
    center.setDelegate(weak_from_this());
    if (hasRequestedAuthorization)
        return;
    // Set before the request is posted, so a second call in the same turn does not ask again.
    hasRequestedAuthorization = true;
    std::weak_ptr<QVRTUpdateReminder> weak = weak_from_this();
    platform::mainQueue().post([weak] {
        if (!weak.lock())
            return;
        platform::userNotificationCenter().requestAuthorization(
            platform::notification_authorization::alert |
                platform::notification_authorization::sound,
            [weak](bool granted, std::optional<platform::Failure> error) {
                // An error counts as a refusal, even when granted is true.
                if (auto self = weak.lock())
                    self->canPostNotification = granted && !error;
            });
    });
}

// Returns false, which holds the update back, only when three things meet: no immediate focus, an
// inactive program and permission to notify. Without that permission a held-back update could go
// unnoticed.
bool QVRTUpdateReminder::shouldShowScheduledUpdateNow(const platform::UpdateItem&,
                                                      bool immediateFocus) {
    return immediateFocus || platform::application().isActive() || !canPostNotification;
}

void QVRTUpdateReminder::willShowUpdate(bool handleShowingUpdate,
                                        const platform::UpdateItem& update,
                                        const platform::UpdateState&) {
    if (handleShowingUpdate)
        return;
    postUpdateNotification(update);
}

void QVRTUpdateReminder::updateGotAttention(const platform::UpdateItem&) {
    removeDeliveredNotification();
}

void QVRTUpdateReminder::updateFlowWillEnd() {
    removeDeliveredNotification();
}

void QVRTUpdateReminder::removeDeliveredNotification() {
    platform::userNotificationCenter().removeDeliveredNotifications(
        {std::string(notificationIdentifier)});
}

void QVRTUpdateReminder::postUpdateNotification(const platform::UpdateItem& update) {
    platform::NotificationRequest request;
    request.identifier = std::string(notificationIdentifier);
    request.content.title = appDisplayName() + " " + update.displayVersionString + " is available";
    request.content.body = std::string(notificationBody);
    request.content.sound = true;
    platform::userNotificationCenter().add(request);
}

void QVRTUpdateReminder::willPresentNotification(const platform::NotificationRequest&,
                                                 std::function<void(unsigned options)> completion) {
    completion(platform::notification_presentation::banner |
               platform::notification_presentation::sound);
}

void QVRTUpdateReminder::didReceiveNotificationResponse(
    const platform::NotificationResponse& response, std::function<void()> completion) {
    handleNotificationResponse(response, completion);
}

void QVRTUpdateReminder::handleNotificationResponse(const platform::NotificationResponse& response,
                                                    const std::function<void()>& completion) {
    // Only the default action, a plain click on the notification, leads to the update; dismissing
    // it does not.
    if (response.request.identifier == notificationIdentifier &&
        response.actionIdentifier == platform::defaultNotificationActionIdentifier) {
        platform::application().activate();
        // Calling an empty std::function would throw.
        if (showUpdateInFocus)
            showUpdateInFocus();
    }
    // Called for unrelated notifications and other actions too, so the centre hears that each
    // response is done with.
    completion();
}

std::string appDisplayName() {
    auto& bundle = platform::mainBundle();
    // An empty display name is passed over like a missing one.
    for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
        auto value = bundle.objectForInfoDictionaryKey(key);
        if (value && value->asString() && !value->asString()->empty())
            return *value->asString();
    }
    return platform::processName();
}

} // namespace shell
