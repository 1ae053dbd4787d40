#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bridges {

// Sleep, restart, shut down and log out, asked of the login window with one session event each.
struct SessionControl {
    enum class Command {
        sleep,
        restart,  // the system asks first
        shutdown, // the system asks first
        logOut,   // the system asks first
        restartForced,
        shutdownForced,
        logOutForced,
    };

    struct Failure {
        enum class Case { sendFailed, notPermitted };
        Case kind = Case::sendFailed;
        std::int32_t code = 0; // of sendFailed

        static Failure sendFailed(std::int32_t code) { return {Case::sendFailed, code}; }
        static Failure notPermitted() { return {Case::notPermitted, 0}; }
        // "sendFailed(-1712)" or "notPermitted", as the log records it.
        std::string description() const;
        // What went wrong, in words, as the failure alert shows it.
        std::string message() const;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    // The four-character event identifier of the command.
    static std::string_view eventIdentifier(Command command);
    // Hands the command's event to the login window: none on success. Main thread; may take up
    // to the 10-second timeout to fail.
    static std::optional<Failure> sendCommand(Command command);
};

} // namespace bridges
