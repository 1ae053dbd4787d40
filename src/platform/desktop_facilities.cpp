/*
 * Defines the accessors through which callers reach the desktop's facilities, each passing its own
 * return type to facility() as the template argument. The functions keep no state of their own, so
 * which object comes back rests with facility() alone. Callers need only the interface's header
 * and name no implementation.
 */
#include "platform/desktop/application_launcher.h"
#include "platform/desktop/login_items.h"
#include "platform/desktop/pointer.h"
#include "platform/desktop/screens.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/system_places.h"
#include "platform/desktop/user_notifications.h"
#include "platform/desktop/workspace.h"
#include "platform/files/volumes.h"
#include "platform/notification_center.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "platform/ui/font.h"
#include "platform/ui/panel.h"

namespace platform {

Screens& screens() {
    return facility<Screens>();
}
Pointer& pointer() {
    return facility<Pointer>();
}
LoginItems& loginItems() {
    return facility<LoginItems>();
}
Volumes& volumes() {
    return facility<Volumes>();
}
ApplicationLauncher& applicationLauncher() {
    return facility<ApplicationLauncher>();
}
UserNotificationCenter& userNotificationCenter() {
    return facility<UserNotificationCenter>();
}
// The class adds no members to NotificationCenter; its distinct type is what lets facility() tell
// the desktop's centre from the program's.
WorkspaceNotificationCenter& workspaceNotificationCenter() {
    return facility<WorkspaceNotificationCenter>();
}
Workspace& workspace() {
    return facility<Workspace>();
}
Application& application() {
    return facility<Application>();
}
Fonts& fonts() {
    return facility<Fonts>();
}
SingleInstance& singleInstance() {
    return facility<SingleInstance>();
}
SystemPlaces& systemPlaces() {
    return facility<SystemPlaces>();
}

} // namespace platform
