#pragma once

#include "platform/linux/logind.h"
#include "platform/session/script_runner.h"

namespace platform::linux_desktop {

// There is no script language for other applications here. The runner knows only the exact
// scripts the menu sends: locking the screen is logind's LockSession of the user's session;
// the Dock's and the Force Quit window's scripts fail, as neither exists on this system; any
// other source cannot be used.
class LinuxScriptRunner : public ScriptRunner {
public:
    explicit LinuxScriptRunner(BusConnector connect);
    std::unique_ptr<Script> scriptWithSource(std::string_view source) override;

private:
    BusConnector connect_;
};

} // namespace platform::linux_desktop
