#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/url.h"

namespace platform {

// How an application takes part in the desktop: regular applications have windows in the task
// list; accessories only panels, docks or windows kept out of it.
enum class ActivationPolicy { regular = 0, accessory = 1, prohibited = 2 };

// One running application, as the workspace reports it.
struct RunningApplication {
    ActivationPolicy activationPolicy = ActivationPolicy::regular;
    std::optional<std::string> localizedName;
    std::optional<std::string> bundleIdentifier;
    std::optional<Url> bundleURL;
    std::int32_t processIdentifier = 0;

    friend bool operator==(const RunningApplication&, const RunningApplication&) = default;
};

// How an application is opened.
struct OpenConfiguration {
    // The application comes forward once open.
    bool activates = false;
    friend bool operator==(const OpenConfiguration&, const OpenConfiguration&) = default;
};

class RunningApplications {
public:
    virtual ~RunningApplications() = default;
    // The running applications in the workspace's order. Main thread only.
    virtual std::vector<RunningApplication> runningApplications() = 0;
    // Whether a process with the identifier still runs, with or without windows.
    virtual bool isProcessRunning(std::int32_t processIdentifier) = 0;
    // The running application of the process; none when the workspace lists none.
    virtual std::optional<RunningApplication>
    runningApplicationWithProcessIdentifier(std::int32_t processIdentifier);

    // Opens the application at the URL. One that runs already is brought forward (with
    // activates) and no second instance starts. Failures are not reported.
    virtual void openApplication(const Url& url, const OpenConfiguration& configuration) = 0;
    // Brings the running application forward; options are activation option bits, of which
    // none is used. Failures are not reported.
    virtual void activate(const RunningApplication& application, std::uint64_t options) = 0;
};

RunningApplications& runningApplications();

} // namespace platform
