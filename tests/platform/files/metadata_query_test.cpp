/*
 * Checks that a metadata query string parses into a flat list of comparisons, that text of another
 * shape is refused, and that a parsed predicate gives the right answer for a map of attributes.
 * The evaluation time is passed in and fixed, so the results don't depend on the day the tests
 * run.
 */
#include <gtest/gtest.h>

#include "platform/files/metadata_query.h"

using platform::MetadataPredicate;
using platform::WallTime;
using Operator = MetadataPredicate::Operator;
using Comparison = MetadataPredicate::Comparison;

namespace {

const WallTime now{std::chrono::sys_days{std::chrono::year{2026} / 3 / 1}};

// Last use lies a whole number of days before `now`, so it can be set against the offset in
// seconds used by the queries.
std::map<std::string, platform::MetadataValue, std::less<>> attributes(std::string type,
                                                                       int daysAgo) {
    return {{"kMDItemContentType", std::move(type)},
            {"kMDItemLastUsedDate", now - std::chrono::days(daysAgo)}};
}

TEST(MetadataPredicate, ParsesConjunctionsOfComparisons) {
    // The four values cover a relative time, a single-quoted string, an integer and a
    // double-quoted string in which a single quote is plain text. The comparisons must come back
    // in the order written.
    auto predicate = MetadataPredicate::fromMetadataQueryString(
        "kMDItemLastUsedDate >= $time.now(-2592000) && kMDItemContentType != 'public.folder'"
        " && kMDItemFSSize < 100 && kMDItemDisplayName == \"it's\"");
    ASSERT_TRUE(predicate);
    EXPECT_EQ(
        predicate->comparisons(),
        (std::vector<Comparison>{
            {"kMDItemLastUsedDate", Operator::greaterOrEqual, MetadataPredicate::Now{-2592000}},
            {"kMDItemContentType", Operator::notEqual, std::string("public.folder")},
            {"kMDItemFSSize", Operator::less, std::int64_t(100)},
            {"kMDItemDisplayName", Operator::equal, std::string("it's")}}));
}

TEST(MetadataPredicate, RefusesWhatIsNotAConjunction) {
    for (auto text :
         {"", "kMDItemLastUsedDate", "kMDItemLastUsedDate >=", "a == 'x' &&", "a == 'unclosed",
          "a == 'x' || b == 'y'", "a ~ 'x'", "1a == 2", "a >= $time.now(-x)", "a == 'x' trailing"})
        EXPECT_FALSE(MetadataPredicate::fromMetadataQueryString(text)) << text;
}

TEST(MetadataPredicate, EvaluatesAtTheGivenTime) {
    auto documents = *MetadataPredicate::fromMetadataQueryString(
        "kMDItemLastUsedDate >= $time.now(-2592000) && kMDItemContentType != 'public.folder' && "
        "kMDItemContentType != 'com.apple.application-bundle'");
    EXPECT_TRUE(documents.evaluate(attributes("text/plain", 29), now));
    // The edge of the range: 30 days of 86400 seconds are 2592000 seconds, so the last use equals
    // the limit and >= still holds.
    EXPECT_TRUE(documents.evaluate(attributes("text/plain", 30), now));
    EXPECT_FALSE(documents.evaluate(attributes("text/plain", 31), now));
    // One day old passes the date comparison, so the type alone makes these two false.
    EXPECT_FALSE(documents.evaluate(attributes("public.folder", 1), now));
    EXPECT_FALSE(documents.evaluate(attributes("com.apple.application-bundle", 1), now));
    // A missing attribute, or one of another type, does not hold.
    EXPECT_FALSE(documents.evaluate({{"kMDItemContentType", std::string("text/plain")}}, now));
    // Type "a" passes both != comparisons, which leaves the string in place of a date to decide.
    EXPECT_FALSE(documents.evaluate(
        {{"kMDItemContentType", std::string("a")}, {"kMDItemLastUsedDate", std::string("x")}},
        now));
}

} // namespace
