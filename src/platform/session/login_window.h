#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>

namespace platform {

// The session's login window, which carries out the core session events (event class "aevt"):
// "slep" sleep; "rrst", "rsdn", "logo" restart, shut down and log out after asking the user;
// "rest", "shut", "rlgo" the same at once.
class LoginWindow {
public:
    virtual ~LoginWindow() = default;
    // Hands the event over, waiting at most the timeout; 0 on success, else an error code below.
    // When the user declines a confirmation, nothing is done and the answer is still 0.
    virtual std::int32_t sendEvent(std::string_view eventID,
                                   std::chrono::steady_clock::duration timeout) = 0;
};

// The error codes of a session event.
namespace event_error {
inline constexpr std::int32_t targetNotFound = -600; // no login window to send to
inline constexpr std::int32_t notHandled = -1708;    // an event it does not know
inline constexpr std::int32_t timedOut = -1712;      // no answer within the timeout
inline constexpr std::int32_t notPermitted = -1743;  // the user has not allowed it
inline constexpr std::int32_t failed = -10000;       // it could not carry the event out
} // namespace event_error

} // namespace platform
