#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/session/login_window.h"

namespace platform::sim {

// Records the session events sent and answers with the codes the test queued (0 when none is).
// Nothing reaches the real session.
class SimLoginWindow : public LoginWindow {
public:
    struct Sent {
        std::string eventID;
        std::chrono::steady_clock::duration timeout;
        friend bool operator==(const Sent&, const Sent&) = default;
    };

    std::int32_t sendEvent(std::string_view eventID,
                           std::chrono::steady_clock::duration timeout) override {
        sent.push_back(Sent{std::string(eventID), timeout});
        if (answers.empty())
            return 0;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<std::int32_t> answers;
    std::vector<Sent> sent;
};

} // namespace platform::sim
