#pragma once

#include <memory>

#include "model/menu_store.h"
#include "platform/ui/application.h"
#include "shell/beta_notice.h"

namespace shell {

class DockIconController;
class StatusItemController;

// Owns the program's long-lived objects and runs the start-up in its fixed order once launching
// has finished. Opening the running program again brings the settings forward. Main thread.
class AppDelegate : public platform::ApplicationDelegate {
public:
    // The store is loaded here, before launching finishes, so everything that reads it later
    // finds it filled.
    AppDelegate();

    model::MenuStore store;
    std::shared_ptr<StatusItemController> statusItem;
    std::shared_ptr<DockIconController> dockIcon;
    const std::shared_ptr<BetaNotice> betaNotice;

    void applicationDidFinishLaunching() override { finishLaunching(); }
    // Always handled: the settings come forward, whatever windows show.
    bool applicationShouldHandleReopen(bool hasVisibleWindows) override;

    // Stops after the relocation step when this copy is being replaced by another.
    void finishLaunching();
};

} // namespace shell
