#pragma once

#include "platform/notification_center.h"

namespace platform {

// The desktop's own notification centre: Spaces and applications, apart from the program's.
class WorkspaceNotificationCenter : public NotificationCenter {};

WorkspaceNotificationCenter& workspaceNotificationCenter();

} // namespace platform
