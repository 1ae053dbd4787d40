#pragma once

#include <functional>
#include <set>
#include <utility>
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

    void openApplication(const Url& url, const OpenConfiguration& configuration) override {
        openedApplications.emplace_back(url, configuration);
        if (onActivation)
            onActivation();
    }
    void activate(const RunningApplication& application, std::uint64_t options) override {
        activated.emplace_back(application.processIdentifier, options);
        if (onActivation)
            onActivation();
    }

    std::vector<RunningApplication> applications;
    std::set<std::int32_t> otherProcesses;
    int listings = 0;
    // What was opened and activated, in order.
    std::vector<std::pair<Url, OpenConfiguration>> openedApplications;
    std::vector<std::pair<std::int32_t, std::uint64_t>> activated;
    // Run after each opening or activation, so that a test sees what happened before it.
    std::function<void()> onActivation;
};

} // namespace platform::sim
