#include "platform/desktop/running_applications.h"

#include "platform/system.h"

namespace platform {

std::optional<RunningApplication>
RunningApplications::runningApplicationWithProcessIdentifier(std::int32_t processIdentifier) {
    for (auto& application : runningApplications())
        if (application.processIdentifier == processIdentifier)
            return application;
    return std::nullopt;
}

RunningApplications& runningApplications() {
    return facility<RunningApplications>();
}

} // namespace platform
