/*
 * Checks a bundle's lookup of files and information keys, then the facilities that belong to a
 * simulated system: the main bundle, the standard user defaults and the application domains. The
 * plain tests make their own Bundle over a folder, while the fixture tests reach shared objects
 * through platform functions or sim(). Those shared objects are changed during a test, so the
 * later tests also check that nothing leaks from one system into the next.
 */
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/defaults/application_domains.h"
#include "platform/defaults/bundle.h"
#include "platform/defaults/user_defaults.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using platform::Bundle;
using platform::PlistValue;

namespace {

TEST(Bundle, FindsResourcesByNameAndExtension) {
    TempDir folder;
    folder.write("Default Apple Menu.plist", "<plist><dict/></plist>");
    // A folder counts as a resource just as a file does, so the lookup cannot insist on a regular
    // file.
    folder.mkdir("Pomodeck Revela Read Me.rtfd");
    folder.write("README", "plain");
    const Bundle bundle(folder.path());
    EXPECT_EQ(bundle.urlForResource("Default Apple Menu", "plist"),
              folder.path() / "Default Apple Menu.plist");
    EXPECT_EQ(bundle.urlForResource("Pomodeck Revela Read Me", "rtfd"),
              folder.path() / "Pomodeck Revela Read Me.rtfd");
    // An empty extension means the bare name, with no dot added: "README", not "README.".
    EXPECT_EQ(bundle.urlForResource("README", ""), folder.path() / "README");
    EXPECT_FALSE(bundle.urlForResource("DockMenu", "plist"));
    EXPECT_FALSE(bundle.urlForResource("Default Apple Menu", "xml"));
    EXPECT_FALSE(Bundle("").urlForResource("Default Apple Menu", "plist"));
}

TEST(Bundle, ReadsTheInformationKeysOfTheProjectsResources) {
    // The variable must name the project's resources folder. getenv gives null when it is unset,
    // and the assertion then ends the test before the pointer is used.
    const char* resources = std::getenv("REVELA_RESOURCES");
    ASSERT_NE(resources, nullptr);
    const Bundle bundle(resources);
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleName"),
              PlistValue::string("Pomodeck Revela"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleDisplayName"),
              PlistValue::string("Pomodeck Revela"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleShortVersionString"),
              PlistValue::string("0.1"));
    // Versions are compared as strings; an integer 1 in the file would not be equal.
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleVersion"), PlistValue::string("1"));
    EXPECT_EQ(bundle.objectForInfoDictionaryKey("CFBundleIdentifier"),
              PlistValue::string("com.quellwright.PomodeckRevela"));
    EXPECT_FALSE(bundle.objectForInfoDictionaryKey("NoSuchKey"));
}

TEST(Bundle, HasNoKeysWithoutAReadableInfoFile) {
    TempDir folder;
    EXPECT_FALSE(Bundle(folder.path()).objectForInfoDictionaryKey("CFBundleName"));
    // The XML stops before its dict and plist are closed, so even the key that can be seen in it
    // must not be reported. A second Bundle is made below so that no earlier result can answer for
    // it.
    folder.write("Info.plist", "<plist><dict><key>CFBundleName</key>");
    EXPECT_FALSE(Bundle(folder.path()).objectForInfoDictionaryKey("CFBundleName"));
}

// Gives these tests a suite name of their own while keeping the setup of SimTest.
class SimFacilitiesTest : public SimTest {};

TEST_F(SimFacilitiesTest, TheMainBundleStartsAtTheResourcesAndCanBeMoved) {
    EXPECT_EQ(platform::mainBundle().objectForInfoDictionaryKey("CFBundleName"),
              PlistValue::string("Pomodeck Revela"));
    TempDir folder;
    folder.write("Info.plist",
                 "<plist><dict><key>CFBundleName</key><string>Other</string></dict></plist>");
    // The bundle is fetched anew for each call, so the move has to act on the shared object; on a
    // copy, the next line would still see the old name.
    platform::mainBundle().setResourcesFolder(folder.path());
    EXPECT_EQ(platform::mainBundle().objectForInfoDictionaryKey("CFBundleName"),
              PlistValue::string("Other"));
}

TEST_F(SimFacilitiesTest, EachSimulatedSystemHasFreshUserDefaultsAndDomains) {
    EXPECT_FALSE(platform::standardUserDefaults().objectForKey("LaunchCount"));
    ASSERT_TRUE(platform::standardUserDefaults().setInteger(4, "LaunchCount"));
    EXPECT_EQ(platform::standardUserDefaults().integerForKey("LaunchCount"), 4);

    // Taken by reference so that setFolder below changes the system's own object. The same
    // identifier is read before and after, so an earlier empty answer must not stick.
    auto& domains = sim().get<platform::ApplicationDomains>();
    EXPECT_TRUE(domains.read("com.example.store").empty());
    TempDir folder;
    folder.write("com.example.store.plist",
                 "<plist><dict><key>BadgeCount</key><integer>1</integer></dict></plist>");
    domains.setFolder(folder.path());
    EXPECT_EQ(domains.read("com.example.store").size(), 1u);
}

// Both this test and the one above first expect LaunchCount to be absent, and the one above stores
// 4. If the defaults were shared, whichever ran second could fail.
TEST_F(SimFacilitiesTest, UserDefaultsDoNotCarryOverBetweenSystems) {
    // Runs after the test above in the same program as often as not; either order must hold.
    EXPECT_FALSE(platform::standardUserDefaults().objectForKey("LaunchCount"));
}

} // namespace
