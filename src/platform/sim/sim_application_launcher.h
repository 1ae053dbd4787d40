#pragma once

#include <optional>
#include <vector>

#include "platform/desktop/application_launcher.h"

namespace platform::sim {

// Records launches; the test completes each as it chooses.
class SimApplicationLauncher : public ApplicationLauncher {
public:
    struct Launch {
        Url application;
        Completion completion;
    };
    void openNewInstance(const Url& application, Completion completion) override {
        launches.push_back({application, std::move(completion)});
    }
    // Completes the launch: started (no failure) or failed.
    void complete(std::size_t index, std::optional<Failure> failure = std::nullopt) {
        auto completion = std::move(launches.at(index).completion);
        if (completion)
            completion(std::move(failure));
    }

    std::vector<Launch> launches;
};

} // namespace platform::sim
