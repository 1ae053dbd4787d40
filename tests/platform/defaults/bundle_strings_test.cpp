/*
 * Checks how a bundle turns a key into text: it settles on a localization folder, opens the named
 * table there and looks the key up. When no string is found, the caller's fallback value is the
 * answer, or else the key itself. The tests build small bundles on disk, and the last one also
 * moves a bundle to another folder after it has read tables.
 */
#include <gtest/gtest.h>

#include "platform/defaults/bundle.h"
#include "support/temp_dir.h"

using platform::Bundle;

namespace {

// Puts the entries into the XML unescaped, so callers pass well-formed key and value pairs. It
// serves for Info.plist too, which has the same outer shape.
std::string stringsFile(const std::string& entries) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + entries +
           "</dict></plist>\n";
}

} // namespace

TEST(BundleStrings, LooksKeysUpInTheTablesOfTheLocalization) {
    TempDir folder;
    folder.write("en.lproj/Localizable.strings",
                 stringsFile("<key>Greeting</key><string>Hello</string>"
                             "<key>Count</key><integer>3</integer>"));
    folder.write("en.lproj/Other.strings", stringsFile("<key>Greeting</key><string>Hi</string>"));
    const Bundle bundle(folder.path());
    EXPECT_EQ(bundle.localization(), "en");
    struct Case {
        const char* key;
        std::optional<std::string_view> value;
        std::optional<std::string_view> table;
        const char* expected;
    };
    // An empty value or table counts as none given: "Missing" with "" gives "Missing", and table
    // "" still finds "Hello" in Localizable. Count holds the integer 3, which is not text, so its
    // key comes back. An unknown table is not replaced by Localizable, or the eighth row would
    // give "Hello".
    for (const auto& c : std::initializer_list<Case>{
             {"Greeting", std::nullopt, std::nullopt, "Hello"},
             {"Greeting", "Fallback", std::nullopt, "Hello"},
             {"Greeting", std::nullopt, "Other", "Hi"},
             {"Missing", std::nullopt, std::nullopt, "Missing"},
             {"Missing", "Fallback", std::nullopt, "Fallback"},
             {"Missing", "", std::nullopt, "Missing"},
             {"Count", std::nullopt, std::nullopt, "Count"},
             {"Greeting", std::nullopt, "NoSuchTable", "Greeting"},
             {"Greeting", std::nullopt, "", "Hello"},
         }) {
        EXPECT_EQ(bundle.localizedStringForKey(c.key, c.value, c.table), c.expected)
            << c.key << " in " << c.table.value_or("Localizable");
    }
}

TEST(BundleStrings, TheDevelopmentRegionChoosesTheLocalizationAndAnUnreadableTableHasNoEntries) {
    TempDir folder;
    folder.write("Info.plist",
                 stringsFile("<key>CFBundleDevelopmentRegion</key><string>de</string>"));
    folder.write("en.lproj/Localizable.strings", stringsFile("<key>Yes</key><string>Yes</string>"));
    folder.write("de.lproj/Localizable.strings", stringsFile("<key>Yes</key><string>Ja</string>"));
    folder.write("de.lproj/Broken.strings", "not a property list");
    Bundle bundle(folder.path());
    EXPECT_EQ(bundle.localization(), "de");
    EXPECT_EQ(bundle.localizedStringForKey("Yes", std::nullopt, std::nullopt), "Ja");
    EXPECT_EQ(bundle.localizedStringForKey("Yes", std::nullopt, "Broken"), "Yes");

    // Pointing the bundle elsewhere forgets the tables read so far.
    TempDir other;
    other.write("en.lproj/Localizable.strings", stringsFile("<key>Yes</key><string>Yep</string>"));
    // The new folder has neither an Info.plist nor a de.lproj, so "Yep" requires the localization
    // to be chosen afresh as well as the table of the same name to be read again.
    bundle.setResourcesFolder(other.path());
    EXPECT_EQ(bundle.localizedStringForKey("Yes", std::nullopt, std::nullopt), "Yep");
}
