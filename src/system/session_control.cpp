#include "system/session_control.h"

#include <array>
#include <chrono>

#include "platform/session/login_window.h"
#include "platform/system.h"

namespace bridges {

namespace {
// Indexed by the value of Command, so the order here must follow the enum: restartForced is 4 and
// gives "rest".
constexpr std::array<std::string_view, 7> eventIdentifiers{"slep", "rrst", "rsdn", "logo",
                                                           "rest", "shut", "rlgo"};
constexpr auto sendTimeout = std::chrono::seconds(10);
} // namespace

std::string SessionControl::Failure::description() const {
    if (kind == Case::notPermitted)
        return "notPermitted";
    return "sendFailed(" + std::to_string(code) + ")";
}

std::string SessionControl::Failure::message() const {
    using namespace platform::event_error;
    if (kind == Case::notPermitted)
        return "The system's session service did not allow it.";
    switch (code) {
    case targetNotFound:
        return "The system's session service is not running.";
    case notHandled:
        return "The system's session service does not know this command.";
    case timedOut:
        return "The system's session service did not answer in time.";
    case failed:
        return "The system's session service could not carry it out.";
    default:
        return "The system's session service could not carry it out (error " +
               std::to_string(code) + ").";
    }
}

std::string_view SessionControl::eventIdentifier(Command command) {
    return eventIdentifiers[static_cast<std::size_t>(command)];
}

std::optional<SessionControl::Failure> SessionControl::sendCommand(Command command) {
    auto code = platform::facility<platform::LoginWindow>().sendEvent(eventIdentifier(command),
                                                                      sendTimeout);
    if (code == 0)
        return std::nullopt;
    if (code == platform::event_error::notPermitted)
        return Failure::notPermitted();
    return Failure::sendFailed(code);
}

} // namespace bridges
