#pragma once

#include <set>
#include <vector>

#include "platform/desktop/running_applications.h"

namespace platform::sim {

// The applications a test runs, in the workspace's order. Their processes run, and so do the
// processes of otherProcesses.
class SimRunningApplications : public RunningApplications {
public:
    std::vector<RunningApplication> runningApplications() override {
        ++listings;
        return applications;
    }
    bool isProcessRunning(std::int32_t processIdentifier) override {
        if (otherProcesses.contains(processIdentifier))
            return true;
        for (auto& application : applications)
            if (application.processIdentifier == processIdentifier)
                return true;
        return false;
    }

    std::vector<RunningApplication> applications;
    std::set<std::int32_t> otherProcesses;
    int listings = 0;
};

} // namespace platform::sim
