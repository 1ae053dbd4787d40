#include <gtest/gtest.h>

#include "system/system_events_bridge.h"

// On the Linux system (installed by the program's main), which has no Dock: the bridge's Dock
// scripts must be the ones its script runner knows, so that they fail with its message rather
// than as scripts that cannot be used.
using bridges::SystemEventsBridge;
using DockCommand = SystemEventsBridge::DockCommand;
using Edge = SystemEventsBridge::ScreenEdge;

TEST(SystemEventsBridgeOnLinux, DockCommandsReportThatThereIsNoDock) {
    for (auto command :
         {DockCommand::toggleHiding(), DockCommand::toggleMagnification(),
          DockCommand::setScreenEdge(Edge::left), DockCommand::setScreenEdge(Edge::bottom),
          DockCommand::setScreenEdge(Edge::right)})
        EXPECT_EQ(SystemEventsBridge::runDockCommand(command),
                  SystemEventsBridge::Failure::scriptError("There is no Dock on this system."))
            << SystemEventsBridge::dockScript(command);
}

TEST(SystemEventsBridgeOnLinux, OtherScriptsCannotBeCompiled) {
    EXPECT_EQ(SystemEventsBridge::runScript("tell application \"Finder\" to quit"),
              SystemEventsBridge::Failure::scriptError("could not compile script"));
}
