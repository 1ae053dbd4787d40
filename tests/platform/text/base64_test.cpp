#include <gtest/gtest.h>

#include "platform/text/base64.h"

namespace base64 = platform::base64;

namespace {
std::vector<std::uint8_t> bytes(std::string_view text) {
    return {text.begin(), text.end()};
}
} // namespace

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    for (auto [plain, encoded] : std::initializer_list<std::pair<const char*, const char*>>{
             {"", ""},
             {"f", "Zg=="},
             {"fo", "Zm8="},
             {"foo", "Zm9v"},
             {"foob", "Zm9vYg=="},
             {"fooba", "Zm9vYmE="},
             {"foobar", "Zm9vYmFy"},
         }) {
        EXPECT_EQ(base64::encode(bytes(plain)), encoded) << plain;
        EXPECT_EQ(base64::decode(encoded), bytes(plain)) << encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValue) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<std::uint8_t>(255 - i));
    auto text = base64::encode(all);
    EXPECT_NE(text.find('+'), std::string::npos);
    EXPECT_NE(text.find('/'), std::string::npos);
    EXPECT_EQ(base64::decode(text), all);
}

TEST(Base64, RejectsAnythingButCanonicalText) {
    for (const char* bad : {
             "Zg",       // missing padding
             "Zg=",      // short padding
             "Zm9v\n",   // white space
             " Zm9v",    // white space
             "Zm9-",     // URL-safe alphabet
             "Zm_v",     // URL-safe alphabet
             "Z===",     // too much padding
             "Zg==Zm9v", // padding before the end
             "Zm=v",     // padding inside a group
             "Zh==",     // stray bits after the last byte
             "Zm9=",     // stray bits after the last byte
             "Zm9v====", // a group of padding alone
         })
        EXPECT_FALSE(base64::decode(bad)) << bad;
}
