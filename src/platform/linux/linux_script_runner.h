#pragma once

#include "platform/linux/logind.h"
#include "platform/session/script_runner.h"

namespace platform::linux_desktop {

// There is no script language for other applications here. The runner knows only the exact
// scripts the menu sends: locking the screen is logind's LockSession of the user's session; the
// Force Quit window is the desktop's task manager, started from its entry; the Dock's scripts
// fail, as there is no Dock on this system; any other source cannot be used.
class LinuxScriptRunner : public ScriptRunner {
public:
    explicit LinuxScriptRunner(BusConnector connect);
    std::unique_ptr<Script> scriptWithSource(std::string_view source) override;

private:
    BusConnector connect_;
};

} // namespace platform::linux_desktop
