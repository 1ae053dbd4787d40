#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/text/url.h"

namespace platform {

// The environment variable that makes a launch of the program run as a new instance beside a
// running one, instead of handing over to it.
inline constexpr std::string_view newInstanceEnvironmentVariable = "POMODECK_REVELA_NEW_INSTANCE";

// Starts applications for the program.
class ApplicationLauncher {
public:
    // Called on the main queue once the launch is done: none when it started, else why not.
    using Completion = std::function<void(std::optional<Failure>)>;

    virtual ~ApplicationLauncher() = default;
    // Starts the program of the install tree at the URL as a new instance, even while this one
    // runs.
    virtual void openNewInstance(const Url& application, Completion completion) = 0;
};

ApplicationLauncher& applicationLauncher();

} // namespace platform
