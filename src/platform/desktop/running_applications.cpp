/*
 * Hands out the RunningApplications facility of the installed system.
 */
#include "platform/desktop/running_applications.h"

#include "platform/system.h"

namespace platform {

RunningApplications& runningApplications() {
    return facility<RunningApplications>();
}

} // namespace platform
