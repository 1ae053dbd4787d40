/*
 * Checks how Preferences reads its values from user defaults, writes assignments back and reports
 * changes to observers. The fixture puts user defaults on top of an in-memory domain and keeps a
 * pointer to that domain, so a test can tell a registered default from a value that is really
 * stored. Tests that need existing values store them before constructing Preferences; the others
 * start from an empty domain and go through the setters. The last test uses the shared instance
 * and the standard user defaults instead.
 */
#include "model/preferences.h"
#include "platform/defaults/memory_defaults_domain.h"
#include "platform/defaults/user_defaults.h"
#include "platform/observation.h"
#include "platform/plist/property_list.h"
#include "support/sim_test.h"

using model::Preferences;
using platform::PlistValue;

class PreferencesTest : public SimTest {
protected:
    PreferencesTest() {
        auto domain = std::make_unique<platform::MemoryDefaultsDomain>();
        // Taken before the move, which leaves the local pointer empty. UserDefaults holds the
        // domain from then on, so domain_ must not be used once defaults_ is gone.
        domain_ = domain.get();
        defaults_ = std::make_unique<platform::UserDefaults>(std::move(domain));
    }
    platform::UserDefaults& defaults() { return *defaults_; }
    // What the domain holds in storage, as opposed to what it answers from registration.
    bool stored(const char* key) { return domain_->read().find(key) != nullptr; }

private:
    platform::MemoryDefaultsDomain* domain_;
    std::unique_ptr<platform::UserDefaults> defaults_;
};

TEST_F(PreferencesTest, FreshAccountHasEveryDefaultAndWritesNothing) {
    Preferences preferences(defaults());
    EXPECT_TRUE(preferences.replacesAppleMenu());
    EXPECT_FALSE(preferences.showsStatusItem());
    EXPECT_TRUE(preferences.drawsRainbowAppleLogo());
    EXPECT_TRUE(preferences.showIcons());
    EXPECT_FALSE(preferences.showsApplicationWindows());
    EXPECT_FALSE(preferences.showHiddenFiles());
    EXPECT_TRUE(preferences.sortFoldersFirst());
    EXPECT_EQ(preferences.recentItemsLimit(), 20);
    EXPECT_EQ(preferences.maximumScanDepth(), 10);
    EXPECT_EQ(preferences.maximumItemsPerFolder(), 250);
    EXPECT_EQ(preferences.hotkeyPrescanDepth(), 0);
    // Registered, so user defaults answer with the default, but nothing is stored.
    for (auto key :
         {"ReplaceAppleMenu", "ShowStatusItem", "RainbowAppleLogo", "ShowIcons",
          "ShowApplicationWindows", "ShowHiddenFiles", "SortFoldersFirst", "RecentItemsLimit",
          "ScanDepth", "MaximumItemsPerFolder", "HotkeyPrescanDepth"}) {
        EXPECT_TRUE(defaults().objectForKey(key).has_value()) << key;
        EXPECT_FALSE(stored(key)) << key;
    }
    EXPECT_EQ(defaults().integerForKey("ScanDepth"), 10);
}

TEST_F(PreferencesTest, StoredValuesAreReadWithTheDefaultsCoercions) {
    defaults().setObject(PlistValue::integer(0), "ReplaceAppleMenu");
    defaults().setObject(PlistValue::string("YES"), "ShowStatusItem");
    defaults().setObject(PlistValue::string("7"), "RecentItemsLimit");
    defaults().setObject(PlistValue::boolean(true), "HotkeyPrescanDepth");
    // An array has no integer reading, so the depth comes back as 0. The registered default of 10
    // does not step in, because a stored value hides it even when its type is wrong.
    defaults().setObject(PlistValue::array(), "ScanDepth");
    Preferences preferences(defaults());
    EXPECT_FALSE(preferences.replacesAppleMenu());
    EXPECT_TRUE(preferences.showsStatusItem());
    EXPECT_EQ(preferences.recentItemsLimit(), 7);
    EXPECT_EQ(preferences.hotkeyPrescanDepth(), 1);
    EXPECT_EQ(preferences.maximumScanDepth(), 0);
}

TEST_F(PreferencesTest, AssignmentWritesThroughAndNotifiesOnlyOnChange) {
    Preferences preferences(defaults());
    int changes = 0;
    // Only what the first closure reads is tracked, here showIcons alone. The value is thrown away
    // because the read itself is what registers interest.
    auto arm = [&] {
        platform::withObservationTracking([&] { (void)preferences.showIcons(); },
                                          [&] { ++changes; });
    };
    arm();
    preferences.setShowIcons(true); // the current value
    EXPECT_EQ(changes, 0);
    // Assigning the current value notifies nobody but is still written, so the registered default
    // becomes a stored value.
    EXPECT_TRUE(stored("ShowIcons"));
    preferences.setShowIcons(false);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(defaults().boolForKey("ShowIcons"));
    // A negative limit is neither clamped nor refused, in the property or in storage.
    preferences.setRecentItemsLimit(-1);
    EXPECT_EQ(preferences.recentItemsLimit(), -1);
    EXPECT_EQ(defaults().integerForKey("RecentItemsLimit"), -1);
    EXPECT_EQ(changes, 1); // not tracked
}

TEST_F(PreferencesTest, ShowsOnlyRainbowLogo) {
    struct Case {
        bool replaces, statusItem, rainbow, expected;
    };
    // Expected is true only for a rainbow logo with both the menu replacement and the status item
    // off. The rounds share one set of defaults, so each must set all three properties or it would
    // inherit values from the round before.
    for (auto c : std::initializer_list<Case>{{true, false, true, false},
                                              {false, false, true, true},
                                              {false, true, true, false},
                                              {false, false, false, false},
                                              {true, true, false, false}}) {
        Preferences preferences(defaults());
        preferences.setReplacesAppleMenu(c.replaces);
        preferences.setShowsStatusItem(c.statusItem);
        preferences.setDrawsRainbowAppleLogo(c.rainbow);
        EXPECT_EQ(preferences.showsOnlyRainbowLogo(), c.expected)
            << c.replaces << c.statusItem << c.rainbow;
    }
}

TEST_F(PreferencesTest, ShowsOnlyRainbowLogoStopsAtTheFirstDecidingProperty) {
    Preferences preferences(defaults());
    // With the logo off the answer is already false. replacesAppleMenu starts as true, so setting
    // it to false below is a real change, and a count of 0 shows that it was not tracked.
    preferences.setDrawsRainbowAppleLogo(false);
    int changes = 0;
    platform::withObservationTracking([&] { (void)preferences.showsOnlyRainbowLogo(); },
                                      [&] { ++changes; });
    preferences.setReplacesAppleMenu(false); // never read: the logo decided
    EXPECT_EQ(changes, 0);
    preferences.setDrawsRainbowAppleLogo(true);
    EXPECT_EQ(changes, 1);
}

TEST_F(PreferencesTest, SharedInstanceLivesWithTheInstalledSystem) {
    auto& shared = Preferences::shared();
    EXPECT_EQ(&shared, &Preferences::shared());
    shared.setShowsStatusItem(true);
    EXPECT_TRUE(platform::standardUserDefaults().boolForKey("ShowStatusItem"));
}
