/*
 * Random UUIDs are checked for layout and distinctness, and parsing for accepting either letter
 * case while writing upper case.
 */
#include <gtest/gtest.h>
#include <set>

#include "platform/text/uuid.h"

using platform::Uuid;

TEST(Uuid, RandomIsVersionFourAndWrittenUpperCase) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        auto text = Uuid::random().string();
        ASSERT_EQ(text.size(), 36u);
        // Index 14 is the version digit. Index 19 carries the variant, whose top two bits are 10,
        // leaving 8, 9, A or B.
        EXPECT_EQ(text[14], '4');
        EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(text.find_first_of("abcdef"), std::string::npos) << text;
        // The set drops repeats, so a final size of 100 means no two draws matched.
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(Uuid, ParsesEitherCaseAndRejectsMalformedText) {
    auto parsed = Uuid::parse("0f8fad5b-d9cb-469f-a165-70867728950e");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->string(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
    EXPECT_EQ(Uuid::parse(parsed->string()), parsed);
    // The third text still has 36 characters, but its first hyphen sits one place late, so a
    // length check alone would not refuse it.
    for (const char* bad :
         {"", "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5bd-9cb-469f-a165-70867728950e",
          "0f8fad5b-d9cb-469f-a165-70867728950g", "{0f8fad5b-d9cb-469f-a165-708677289}"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}
