/*
 * Checks the phrase conjunctionList builds from a list, first with a locale passed in by a table
 * of cases, then with none, where the simulated system's locale setting decides.
 */
#include <gtest/gtest.h>

#include "platform/sim/sim_locale_settings.h"
#include "platform/text/text.h"
#include "support/sim_test.h"

using platform::text::conjunctionList;

TEST(ConjunctionList, JoinsAsTheLocaleJoinsAList) {
    struct Case {
        std::vector<std::string> items;
        const char* locale;
        const char* joined;
    };
    // Three items show the regional difference: en_US puts a comma before "and", en_GB does not.
    // An empty list gives an empty string.
    std::vector<Case> cases{
        {{}, "en_US", ""},
        {{"x86_64"}, "en_US", "x86_64"},
        {{"i386", "ppc"}, "en_US", "i386 and ppc"},
        {{"i386", "ppc", "arm64"}, "en_US", "i386, ppc, and arm64"},
        {{"i386", "ppc", "arm64"}, "en_GB", "i386, ppc and arm64"},
        {{"i386", "ppc"}, "de_DE", "i386 und ppc"},
        {{"i386", "ppc"}, "fr", "i386 et ppc"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.locale);
        EXPECT_EQ(conjunctionList(test.items, test.locale), test.joined);
    }
}

class ConjunctionListInTheUsersLocale : public SimTest {};

TEST_F(ConjunctionListInTheUsersLocale, FollowsTheLocaleSettings) {
    EXPECT_EQ(conjunctionList({"a", "b"}), "a and b");
    // Changed between two calls, so the setting must be read on each call.
    sim().get<platform::sim::SimLocaleSettings>().locale = "es_ES";
    EXPECT_EQ(conjunctionList({"a", "b"}), "a y b");
}
