/*
 * Checks MenuBarVisibility against a simulated window server. The code under test looks up four
 * functions by name, keeps them together with the connection, and uses them to read a window's
 * spaces and a space's menu bar. Counters on the server show how often it was really asked, and
 * the parameterized suite removes one name at a time.
 */
#include "platform/sim/sim_desktop.h"
#include "support/sim_test.h"
#include "system/menu_bar_visibility.h"

using bridges::MenuBarVisibility;
using platform::PlistValue;

namespace {

class MenuBarVisibilityTest : public SimTest {
protected:
    platform::sim::SimWindowServer& server() { return sim().get<platform::sim::SimWindowServer>(); }
};

TEST_F(MenuBarVisibilityTest, ReadsTheSpacesOfAWindow) {
    server().addMenuBar(10, {0, 0, 100, 24}, std::set<platform::SpaceID>{3, 5});
    EXPECT_EQ(MenuBarVisibility::readSpacesForWindow(10), (std::set<platform::SpaceID>{3, 5}));
    EXPECT_EQ(MenuBarVisibility::windowServerFunctions().connection, 4711u);
}

TEST_F(MenuBarVisibilityTest, TheLookupHappensOnce) {
    server().addMenuBar(10, {0, 0, 100, 24}, std::set<platform::SpaceID>{1});
    MenuBarVisibility::readSpacesForWindow(10);
    MenuBarVisibility::readSpacesForWindow(10);
    MenuBarVisibility::isMenuBarVisibleOnSpace(1);
    // Three calls cause four lookups, one for each name, so the functions are kept after the first
    // use.
    EXPECT_EQ(server().symbolLookups, 4);
    EXPECT_EQ(server().mainConnectionCalls, 1);
}

TEST_F(MenuBarVisibilityTest, UnusableAnswersGiveNoSpaces) {
    struct Case {
        const char* name;
        std::optional<PlistValue> answer;
    };
    std::vector<Case> cases = {
        {"no answer", std::nullopt},
        {"not an array", PlistValue::integer(1)},
        {"empty", PlistValue::array()},
        {"a text among numbers",
         PlistValue::array({PlistValue::integer(1), PlistValue::string("2")})},
    };
    // The window really is on space 1, so a missing result below can come only from the prepared
    // answer.
    server().addMenuBar(10, {0, 0, 100, 24}, std::set<platform::SpaceID>{1});
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One entry of the wrong type spoils the whole array: the result is no value at all, not
        // the set {1}.
        server().spacesAnswers[10] = c.answer;
        EXPECT_EQ(MenuBarVisibility::readSpacesForWindow(10), std::nullopt);
    }
}

TEST_F(MenuBarVisibilityTest, TellsWhetherTheMenuBarShowsOnASpace) {
    server().spacesWithoutMenuBar = {2};
    EXPECT_TRUE(MenuBarVisibility::isMenuBarVisibleOnSpace(1));
    EXPECT_FALSE(MenuBarVisibility::isMenuBarVisibleOnSpace(2));
}

class MissingWindowServerName : public MenuBarVisibilityTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(MissingWindowServerName, SwitchesEveryFunctionOff) {
    const std::vector<std::string> names = {"CGSMainConnectionID", "CGSCopySpaces",
                                            "CGSCopySpacesForWindows",
                                            "CGSIsMenuBarVisibleOnSpace"};
    // The name has to be removed before the first call, because the lookup is not repeated later.
    // The names are listed in lookup order: with parameter 2, two are found and the third fails,
    // which makes 3 lookups.
    server().missingSymbols = {names[GetParam()]};
    server().addMenuBar(10, {0, 0, 100, 24}, std::set<platform::SpaceID>{1});
    EXPECT_EQ(MenuBarVisibility::readSpacesForWindow(10), std::nullopt);
    auto& functions = MenuBarVisibility::windowServerFunctions();
    EXPECT_FALSE(functions.found());
    EXPECT_EQ(functions.connection, 0u);
    // The lookups stop at the first missing name, and the connection is never asked for.
    EXPECT_EQ(server().symbolLookups, GetParam() + 1);
    EXPECT_EQ(server().mainConnectionCalls, 0);
    EXPECT_EQ(server().copySpacesForWindowsCalls, 0);
}

// The end of Range is exclusive, so the parameters are 0 to 3, the indexes of names. A further
// name needs a higher end.
INSTANTIATE_TEST_SUITE_P(EachName, MissingWindowServerName, ::testing::Range(0, 4));

} // namespace
