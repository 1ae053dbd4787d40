#pragma once

#include "platform/linux/logind.h"
#include "platform/session/login_window.h"
#include "platform/ui/alert.h"

namespace platform::linux_desktop {

// The session events carried out by logind: sleep is Suspend, restart Reboot, shut down
// PowerOff, log out TerminateSession of the user's own session, all with interactive
// authorisation allowed. The variants that ask first show our own confirmation alert; declining
// it sends nothing.
class LogindLoginWindow : public LoginWindow {
public:
    LogindLoginWindow(BusConnector connect, AlertPresenter& alerts);
    std::int32_t sendEvent(std::string_view eventID,
                           std::chrono::steady_clock::duration timeout) override;

private:
    BusConnector connect_;
    AlertPresenter& alerts_;
};

} // namespace platform::linux_desktop
