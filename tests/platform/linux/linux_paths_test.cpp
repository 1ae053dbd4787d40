/*
 * Checks how the Linux folder functions choose between an environment variable and their fallback,
 * by overriding the variables for the length of a block and calling the functions again.
 */
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/linux_home_directory.h"
#include "platform/linux/linux_paths.h"
#include "support/scoped_env.h"

using platform::linux_desktop::cacheFolder;
using platform::linux_desktop::configFolder;
using platform::linux_desktop::resourcesFolder;

namespace {

TEST(LinuxPaths, ConfigAndCacheFoldersFollowTheirXdgVariableElseHome) {
    // Fixes the fallback, so the expected paths don't depend on who runs the tests.
    ScopedEnv home("HOME", "/home/someone");
    struct Case {
        const char* variable;
        std::function<std::filesystem::path()> folder;
        std::string inHome;
    };
    const std::vector<Case> cases{
        {"XDG_CONFIG_HOME", configFolder, "/home/someone/.config/pomodeck-revela"},
        {"XDG_CACHE_HOME", cacheFolder, "/home/someone/.cache/pomodeck-revela"},
    };
    for (const auto& c : cases) {
        {
            // The inner block ends this override before the ignored values are tried.
            ScopedEnv set(c.variable, "/tmp/base");
            EXPECT_EQ(c.folder(), "/tmp/base/pomodeck-revela") << c.variable;
        }
        // Unset, empty and relative values must all lead to the folder under HOME. The cast gives
        // the list's elements one common type, which a bare nullptr would prevent.
        for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/base"}) {
            ScopedEnv set(c.variable, ignored);
            EXPECT_EQ(c.folder(), c.inHome) << c.variable << " " << (ignored ? ignored : "unset");
        }
    }
}

TEST(LinuxPaths, CacheFolderFollowsXdgCacheHomeElseHome) {
    ScopedEnv home("HOME", "/home/someone");
    // One object serves all cases, so cachePath() has to follow the variable as it changes. Unlike
    // cacheFolder, it returns the base folder without an application subfolder.
    platform::linux_desktop::LinuxHomeDirectory directory;
    {
        ScopedEnv cache("XDG_CACHE_HOME", "/tmp/cache");
        EXPECT_EQ(directory.cachePath(), "/tmp/cache");
    }
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/cache"}) {
        ScopedEnv cache("XDG_CACHE_HOME", ignored);
        EXPECT_EQ(directory.cachePath(), "/home/someone/.cache") << (ignored ? ignored : "unset");
    }
}

TEST(LinuxPaths, ResourcesComeFromTheEnvironmentElseBesideTheExecutable) {
    {
        ScopedEnv resources("REVELA_RESOURCES", "/opt/resources");
        // The variable's value is used as it stands, with no subfolder added.
        EXPECT_EQ(resourcesFolder(), "/opt/resources");
    }
    ScopedEnv resources("REVELA_RESOURCES", nullptr);
    // Reads the running test's real path. For /a/bin/tests, going up two levels gives /a, and the
    // resources are expected under /a/share.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(resourcesFolder(),
              executable.parent_path().parent_path() / "share" / "pomodeck-revela");
}

} // namespace
