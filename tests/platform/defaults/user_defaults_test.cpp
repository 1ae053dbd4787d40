/*
 * Checks how UserDefaults lays stored values over registered ones, types its getters, announces
 * changes and persists through a domain. Each test gives a UserDefaults its own domain: one in
 * memory where only the behaviour counts, one that refuses writes on demand, or a file when the
 * values must outlive the instance. The failure test compares the getters, the notification count
 * and the domain's own copy, so that a refused write shows up wherever it might leave a trace.
 */
#include <gtest/gtest.h>

#include "platform/defaults/file_defaults_domain.h"
#include "platform/defaults/memory_defaults_domain.h"
#include "platform/defaults/user_defaults.h"
#include "support/temp_dir.h"

using platform::PlistValue;
using platform::UserDefaults;

namespace {

// A domain whose writes fail on demand, to check that a failed write changes nothing.
class FailingDomain : public platform::DefaultsDomain {
public:
    // Keeps a reference, so that a test can switch failure on after the domain has moved into
    // UserDefaults. The bool must outlive the domain.
    explicit FailingDomain(bool& fail) : fail_(fail) {}
    // The defaults start out empty whatever was written, since stored is not read back.
    PlistValue read() override { return PlistValue::dictionary(); }
    std::expected<void, platform::Failure> write(const PlistValue& dictionary) override {
        // The check comes before the assignment, so stored keeps the dictionary of the last write
        // that succeeded.
        if (fail_)
            return std::unexpected(platform::Failure::posix(ENOSPC, "test"));
        stored = dictionary;
        return {};
    }
    std::expected<std::string, platform::Failure> keepAside(std::string_view,
                                                            const PlistValue&) override {
        return std::unexpected(platform::Failure::posix(ENOSPC, "test"));
    }
    // Public, for a test to compare with the whole dictionary that was last written.
    PlistValue stored;

private:
    bool& fail_;
};

TEST(UserDefaults, ReadsTheApplicationDomainBeforeTheRegistrationDomain) {
    UserDefaults defaults(std::make_unique<platform::MemoryDefaultsDomain>());
    defaults.registerDefaults(
        {{"Shown", PlistValue::boolean(true)}, {"Depth", PlistValue::integer(2)}});
    EXPECT_TRUE(defaults.boolForKey("Shown"));
    EXPECT_EQ(defaults.integerForKey("Depth"), 2);

    // A stored false must hide the registered true; a getter that took false for "not set" would
    // fail here.
    ASSERT_TRUE(defaults.setBool(false, "Shown"));
    EXPECT_FALSE(defaults.boolForKey("Shown"));
    EXPECT_EQ(defaults.objectForKey("Shown"), PlistValue::boolean(false));

    ASSERT_TRUE(defaults.removeObjectForKey("Shown"));
    EXPECT_TRUE(defaults.boolForKey("Shown")) << "the registered value shows again";

    defaults.registerDefaults({{"Depth", PlistValue::integer(5)}});
    EXPECT_EQ(defaults.integerForKey("Depth"), 5) << "registering again replaces";
    // An unknown key has no object, while the typed getters turn that into false and 0.
    EXPECT_FALSE(defaults.objectForKey("Missing"));
    EXPECT_FALSE(defaults.boolForKey("Missing"));
    EXPECT_EQ(defaults.integerForKey("Missing"), 0);
}

TEST(UserDefaults, TypedGettersGiveNothingForOtherTypes) {
    UserDefaults defaults(std::make_unique<platform::MemoryDefaultsDomain>());
    const PlistValue::Array menu = {PlistValue::dictionary({{"kind", PlistValue::string("x")}})};
    ASSERT_TRUE(defaults.setObject(PlistValue::array(menu), "Menu"));
    ASSERT_TRUE(defaults.setObject(PlistValue::string("text"), "Name"));
    EXPECT_EQ(defaults.arrayForKey("Menu"), menu);
    EXPECT_FALSE(defaults.arrayForKey("Name"));
    EXPECT_EQ(defaults.stringForKey("Name"), "text");
    EXPECT_FALSE(defaults.stringForKey("Menu"));
    // Setting a key replaces the type along with the value, and the string getter does not turn 3
    // into "3".
    ASSERT_TRUE(defaults.setInteger(3, "Name"));
    EXPECT_FALSE(defaults.stringForKey("Name"));
    EXPECT_EQ(defaults.objectForKey("Name"), PlistValue::integer(3));
}

TEST(UserDefaults, PostsAChangeForEverySetAndRemove) {
    UserDefaults defaults(std::make_unique<platform::MemoryDefaultsDomain>());
    int changes = 0;
    auto observation = defaults.notifications().observe(platform::userDefaultsDidChangeNotification,
                                                        [&] { ++changes; });
    ASSERT_TRUE(defaults.setInteger(1, "A"));
    ASSERT_TRUE(defaults.setObject(PlistValue::string("b"), "B"));
    ASSERT_TRUE(defaults.removeObjectForKey("A"));
    EXPECT_EQ(changes, 3);
    ASSERT_TRUE(defaults.removeObjectForKey("A"));
    defaults.registerDefaults({{"C", PlistValue::integer(1)}});
    EXPECT_EQ(changes, 3) << "removing nothing and registering change nothing";
}

TEST(UserDefaults, AFailedWriteKeepsThePreviousValueAndPostsNothing) {
    bool fail = false;
    auto domain = std::make_unique<FailingDomain>(fail);
    // Taken before the move: moving the unique_ptr hands over the pointer but leaves the object
    // where it is, so the reference holds as long as defaults lives.
    auto& stored = domain->stored;
    UserDefaults defaults(std::move(domain));
    ASSERT_TRUE(defaults.setInteger(1, "Kept"));
    // Observing starts after the first successful set, so anything counted comes from a refused
    // write.
    int changes = 0;
    auto observation = defaults.notifications().observe(platform::userDefaultsDidChangeNotification,
                                                        [&] { ++changes; });
    fail = true;
    EXPECT_FALSE(defaults.setInteger(2, "Kept"));
    EXPECT_FALSE(defaults.setInteger(3, "New"));
    EXPECT_FALSE(defaults.removeObjectForKey("Kept"));
    EXPECT_EQ(defaults.integerForKey("Kept"), 1);
    EXPECT_FALSE(defaults.objectForKey("New"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(stored, PlistValue::dictionary({{"Kept", PlistValue::integer(1)}}));
}

TEST(UserDefaults, RefusesAValueThatCannotBeStored) {
    UserDefaults defaults(std::make_unique<platform::MemoryDefaultsDomain>());
    ASSERT_TRUE(defaults.setObject(PlistValue::string("ok"), "Name"));
    // The byte 0xFF occurs in no valid UTF-8 text. The domain is in memory, so the refusal cannot
    // stem from a failed file write.
    auto result = defaults.setObject(PlistValue::string("\xFF"), "Name");
    ASSERT_FALSE(result);
    EXPECT_TRUE(
        result.error().is(platform::cocoaErrorDomain, platform::cocoa::propertyListWriteInvalid));
    EXPECT_EQ(defaults.stringForKey("Name"), "ok");
}

TEST(UserDefaults, PersistsAcrossInstancesInAFile) {
    TempDir folder;
    // Nothing here creates the subfolder, so the first write has to.
    const auto path = folder.path() / "pomodeck-revela" / "com.example.App.plist";
    // Nesting, letters outside ASCII and an empty array must all come back equal from the file.
    const PlistValue menu = PlistValue::array({PlistValue::dictionary(
        {{"title", PlistValue::string("Grüße")}, {"children", PlistValue::array()}})});
    {
        // The inner scope destroys this instance before the next one is made, so the second can
        // only know what the file holds.
        UserDefaults defaults(std::make_unique<platform::FileDefaultsDomain>(path));
        ASSERT_TRUE(defaults.setObject(menu, "Menu"));
        ASSERT_TRUE(defaults.setInteger(9, "LaunchCount"));
        ASSERT_TRUE(defaults.setBool(true, "Gone"));
        ASSERT_TRUE(defaults.removeObjectForKey("Gone"));
    }
    UserDefaults again(std::make_unique<platform::FileDefaultsDomain>(path));
    EXPECT_EQ(again.objectForKey("Menu"), menu);
    EXPECT_EQ(again.integerForKey("LaunchCount"), 9);
    EXPECT_FALSE(again.objectForKey("Gone"));
}

} // namespace
