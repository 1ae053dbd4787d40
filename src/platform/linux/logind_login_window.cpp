#include "platform/linux/logind_login_window.h"

#include <algorithm>
#include <array>

namespace platform::linux_desktop {

namespace {

struct SessionEvent {
    std::string_view id;
    const char* method;
    // For the variants that ask first: the question and the button that goes ahead.
    const char* question;
    const char* proceed;
};

constexpr std::array<SessionEvent, 7> sessionEvents{{
    {"slep", "Suspend", nullptr, nullptr},
    {"rrst", "Reboot", "Are you sure you want to restart your computer now?", "Restart"},
    {"rsdn", "PowerOff", "Are you sure you want to shut down your computer now?", "Shut Down"},
    {"logo", "TerminateSession", "Are you sure you want to quit all applications and log out now?",
     "Log Out"},
    {"rest", "Reboot", nullptr, nullptr},
    {"shut", "PowerOff", nullptr, nullptr},
    {"rlgo", "TerminateSession", nullptr, nullptr},
}};

} // namespace

LogindLoginWindow::LogindLoginWindow(BusConnector connect, AlertPresenter& alerts)
    : connect_(std::move(connect)), alerts_(alerts) {}

std::int32_t LogindLoginWindow::sendEvent(std::string_view eventID,
                                          std::chrono::steady_clock::duration timeout) {
    const SessionEvent* event = nullptr;
    for (auto& candidate : sessionEvents)
        if (candidate.id == eventID)
            event = &candidate;
    if (!event)
        return event_error::notHandled;
    if (event->question) {
        Alert confirmation{event->question, "", {event->proceed, "Cancel"}};
        if (alerts_.runModal(confirmation) != 0)
            return 0;
    }
    QString method = event->method;
    // "auto" is the caller's own session, or its user's graphical one when the caller runs
    // outside any session (as programs started by the user's service manager do).
    QVariantList arguments =
        method == "TerminateSession" ? QVariantList{QString("auto")} : QVariantList{true};
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
    int timeoutMs = static_cast<int>(std::clamp<long long>(ms, 1, 0x7fffffff));
    return callLogindManager(connect_(), method, arguments, timeoutMs).code;
}

} // namespace platform::linux_desktop
