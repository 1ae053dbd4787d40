#include "platform/login_items.h"
#include "platform/notification_center.h"
#include "platform/panel.h"
#include "platform/pointer.h"
#include "platform/screens.h"
#include "platform/system.h"
#include "platform/volumes.h"
#include "platform/workspace.h"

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
WorkspaceNotificationCenter& workspaceNotificationCenter() {
    return facility<WorkspaceNotificationCenter>();
}

} // namespace platform
