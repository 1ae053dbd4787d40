/*
 * Checks that a folder of property lists answers for one application at a time, with the
 * identifier choosing the file. Each read gives a dictionary, and an empty one stands for a
 * missing file, a root of another kind, an identifier that is refused or no folder at all.
 */
#include <gtest/gtest.h>

#include "platform/defaults/application_domains.h"
#include "support/temp_dir.h"

using platform::ApplicationDomains;
using platform::PlistValue;

namespace {

TEST(ApplicationDomains, ReadsAnotherApplicationsDomainByItsIdentifier) {
    TempDir folder;
    auto bytes = platform::writeBinaryPropertyList(
        PlistValue::dictionary({{"BadgeCount", PlistValue::integer(2)}}));
    ASSERT_TRUE(bytes);
    folder.write("domains/com.example.store.plist",
                 std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    folder.write("domains/com.example.text.plist",
                 "<plist><dict><key>On</key><true/></dict></plist>");
    folder.write("domains/com.example.list.plist", "<plist><array/></plist>");
    // Lies one level above the folder given to the reader, so "../secret" would find real content
    // if the identifier were simply joined to the path.
    folder.write("secret.plist", "<plist><dict><key>Secret</key><true/></dict></plist>");

    const ApplicationDomains domains(folder.path() / "domains");
    EXPECT_EQ(domains.read("com.example.store"),
              (PlistValue::Dictionary{{"BadgeCount", PlistValue::integer(2)}}));
    EXPECT_EQ(domains.read("com.example.text"),
              (PlistValue::Dictionary{{"On", PlistValue::boolean(true)}}));
    EXPECT_TRUE(domains.read("com.example.list").empty()) << "not a dictionary";
    EXPECT_TRUE(domains.read("com.example.missing").empty());
    // The last identifier differs from a readable one by its newline alone, so trimming it would
    // return the badge count.
    for (std::string_view outside :
         {"../secret", "..", "", ".hidden", "a/b", "com.example.store\n"})
        EXPECT_TRUE(domains.read(outside).empty()) << outside;
}

TEST(ApplicationDomains, ReadsNothingWithoutAFolder) {
    EXPECT_TRUE(ApplicationDomains("").read("com.example.store").empty());
}

} // namespace
