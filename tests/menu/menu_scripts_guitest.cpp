#include <QDBusConnection>
#include <gtest/gtest.h>

#include "menu/menu_actions.h"
#include "platform/linux/linux_script_runner.h"

// The desktop knows the keystroke scripts only by their exact text.
TEST(MenuScripts, TheLinuxScriptRunnerKnowsTheMenusScripts) {
    platform::linux_desktop::LinuxScriptRunner runner([] { return QDBusConnection("no bus"); });
    EXPECT_NE(runner.scriptWithSource(menu::lockScreenScript), nullptr);
    EXPECT_NE(runner.scriptWithSource(menu::forceQuitScript), nullptr);
    EXPECT_EQ(runner.scriptWithSource(std::string(menu::lockScreenScript) + " "), nullptr);
}
