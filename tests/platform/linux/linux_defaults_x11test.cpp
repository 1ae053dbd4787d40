/*
 * Checks the process-wide defaults, system and main bundle: where settings are stored on disk and
 * which identifier the bundle reports.
 */
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/defaults/application_domains.h"
#include "platform/defaults/bundle.h"
#include "platform/defaults/user_defaults.h"
#include "platform/system.h"

namespace {

// The x11 program's main points XDG_CONFIG_HOME at a throwaway folder.
std::filesystem::path config() {
    // getenv gives null for an unset variable, and a path cannot be built from null, so the
    // variable must be set before this is called.
    return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "pomodeck-revela";
}

TEST(LinuxSystemDefaults, StoresTheApplicationDomainUnderTheConfigFolder) {
    ASSERT_TRUE(platform::standardUserDefaults().setInteger(3, "LaunchCount"));
    EXPECT_TRUE(
        std::filesystem::is_regular_file(config() / "com.quellwright.PomodeckRevela.plist"));
    EXPECT_EQ(platform::System::current().get<platform::ApplicationDomains>().folder(),
              config() / "other-domains");
}

TEST(LinuxSystemDefaults, TheMainBundleReadsTheResources) {
    EXPECT_EQ(platform::mainBundle().objectForInfoDictionaryKey("CFBundleIdentifier"),
              platform::PlistValue::string("com.quellwright.PomodeckRevela"));
}

} // namespace
