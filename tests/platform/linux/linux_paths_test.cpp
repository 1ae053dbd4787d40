#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "platform/linux/linux_home_directory.h"
#include "platform/linux/linux_paths.h"
#include "support/scoped_env.h"

using platform::linux_desktop::configFolder;
using platform::linux_desktop::resourcesFolder;

namespace {

TEST(LinuxPaths, ConfigFolderFollowsXdgConfigHomeElseHome) {
    ScopedEnv home("HOME", "/home/someone");
    {
        ScopedEnv config("XDG_CONFIG_HOME", "/tmp/config");
        EXPECT_EQ(configFolder(), "/tmp/config/pomodeck-revela");
    }
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/config"}) {
        ScopedEnv config("XDG_CONFIG_HOME", ignored);
        EXPECT_EQ(configFolder(), "/home/someone/.config/pomodeck-revela")
            << (ignored ? ignored : "unset");
    }
}

TEST(LinuxPaths, CacheFolderFollowsXdgCacheHomeElseHome) {
    ScopedEnv home("HOME", "/home/someone");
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
        EXPECT_EQ(resourcesFolder(), "/opt/resources");
    }
    ScopedEnv resources("REVELA_RESOURCES", nullptr);
    const auto executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(resourcesFolder(),
              executable.parent_path().parent_path() / "share" / "pomodeck-revela");
}

} // namespace
