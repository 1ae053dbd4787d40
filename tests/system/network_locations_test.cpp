
/*
 * Checks NetworkLocations, which runs a command-line tool to list and switch network locations.
 * The plain tests cover parsing one line, the order by name, and equality with hashing. The
 * fixture tests run small tools from the test data, chosen through toolPath, and cover sorted
 * listings, tools that fail or hang, and the answer to a switch, which arrives on the main queue.
 */
#include "support/sim_test.h"
#include "support/test_data.h"
#include "system/network_locations.h"

using namespace std::chrono_literals;
using bridges::NetworkLocations;
using Location = NetworkLocations::Location;

namespace {

std::string tool(const std::string& name) {
    return testDataPath("system/tools/" + name);
}

} // namespace

TEST(LocationLine, Parses) {
    struct Case {
        std::string line;
        std::optional<Location> expected;
    };
    // The id is the text before the first "(", and the name lies between the last "(" and the last
    // ")". So "(Home (old))" gives "old)" and "(a) b (c)" gives "c". Blanks and stars around the
    // id are dropped, and a leading star marks the current location. An id that is empty or has a
    // blank inside rejects the line, which also discards the tool's heading.
    std::vector<Case> cases{
        {"* 8F1C-0001\t(Automatic)", Location{"8F1C-0001", "Automatic", true}},
        {"8F1C-0001\t(Automatic)", Location{"8F1C-0001", "Automatic", false}},
        {" \t * 8F1C-0001\t(Automatic) \t", Location{"8F1C-0001", "Automatic", true}},
        {"**8F1C-0001**\t(Automatic)", Location{"8F1C-0001", "Automatic", true}},
        {"8F1C-0001\t()", Location{"8F1C-0001", "", false}},
        {"8F1C-0001\t(Home (old))", Location{"8F1C-0001", "old)", false}},
        {"8F1C-0001 (Name) and more", Location{"8F1C-0001", "Name", false}},
        {"8F1C-0001\t(a) b (c)", Location{"8F1C-0001", "c", false}},
        {"Defined sets include: (* == current set)", std::nullopt},
        {"a line without parentheses", std::nullopt},
        {"my id\t(Office)", std::nullopt},
        {"8F1C-0001\xC2\xA0x\t(Office)", std::nullopt}, // a no-break space inside the id
        {"8F1C-0001) (", std::nullopt},
        {"8F1C-0001 (Office", std::nullopt},
        {"8F1C-0001 Office)", std::nullopt},
        {" * \t(Office)", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& c : cases)
        EXPECT_EQ(NetworkLocations::parseLocationLine(c.line), c.expected) << c.line;
}

TEST(LocationOrder, ByNameWithNoNameForEmptyOnes) {
    // The ids differ, but they do not decide the order: names that tie are not before each other
    // in either direction, as sorting requires.
    auto before = [](std::string a, std::string b) {
        return NetworkLocations::compareByName({"x", a}, {"y", b});
    };
    EXPECT_TRUE(before("", "Automatic"));
    EXPECT_TRUE(before("<no name>", "Automatic"));
    EXPECT_FALSE(before("", "<no name>"));
    EXPECT_FALSE(before("<no name>", ""));
    // Digits compare as numbers: 9 comes before 10, although "1" sorts before "9" as text.
    EXPECT_TRUE(before("9 Home", "10 Work"));
    // Case is ignored: by bytes, "Banana" would come first.
    EXPECT_TRUE(before("apple", "Banana"));
    EXPECT_FALSE(before("Office", "office"));
}

TEST(LocationEquality, ComparesAllThreeFields) {
    Location office{"8F1C-0002", "Office", false};
    EXPECT_EQ(office, (Location{"8F1C-0002", "Office", false}));
    EXPECT_NE(office, (Location{"8F1C-0002", "Office", true}));
    EXPECT_NE(office, (Location{"8F1C-0003", "Office", false}));
    EXPECT_NE(office, (Location{"8F1C-0002", "Home", false}));
    // Canonically equivalent names are the same text.
    Location composed{"id", "Caf\xC3\xA9", false};
    // The composed form has one character for the accented letter; this one has a plain "e"
    // followed by a combining accent.
    Location decomposed{"id", "Cafe\xCC\x81", false};
    EXPECT_EQ(composed, decomposed);
    // Equal values must have equal hashes, or a hashed container could hold the same location
    // twice.
    EXPECT_EQ(std::hash<Location>()(composed), std::hash<Location>()(decomposed));
}

class NetworkLocationsTest : public SimTest {
protected:
    NetworkLocations locations{tool("scselect")};
};

TEST_F(NetworkLocationsTest, ListsTheToolsLocationsInNameOrder) {
    // The unnamed location comes first, and the accented name sorts as if it began with a plain
    // "a", ahead of "Automatic". Its literal is split because "b" and "c" would otherwise be read
    // as part of the hex escape.
    EXPECT_EQ(locations.listLocations(), (std::vector<Location>{
                                             {"8F1C2D3E-0003", "", false},
                                             {"8F1C2D3E-0006",
                                              "\xC3\x81"
                                              "bc",
                                              false},
                                             {"8F1C2D3E-0001", "Automatic", true},
                                             {"8F1C2D3E-0002", "Office", false},
                                             {"8F1C2D3E-0007", "Office", false},
                                             {"8F1C2D3E-0004", "old)", false},
                                             {"8F1C2D3E-0005", "Zulu", false},
                                         }));
}

TEST_F(NetworkLocationsTest, StandardErrorSharesThePipe) {
    locations.toolPath = tool("scselect-stderr");
    EXPECT_EQ(locations.listLocations(), (std::vector<Location>{
                                             {"8F1C2D3E-0001", "Automatic", true},
                                             {"8F1C2D3E-0002", "Office", false},
                                         }));
}

TEST_F(NetworkLocationsTest, NoListWhenTheToolFailsOrPrintsNothingUsable) {
    // The short limit keeps the tool that hangs from holding up the test.
    locations.toolTimeout = 200ms;
    // A failure and an empty listing look the same to the caller: both give an empty vector.
    for (auto name : {"missing", "scselect-failing", "scselect-not-utf8", "scselect-hang"}) {
        locations.toolPath = tool(name);
        EXPECT_EQ(locations.listLocations(), std::vector<Location>{}) << name;
    }
}

TEST_F(NetworkLocationsTest, SelectingReportsOnTheMainQueue) {
    locations.toolTimeout = 200ms;
    struct Case {
        std::string path;
        std::string id;
        bool expected;
    };
    std::vector<Case> cases{
        {tool("scselect"), "8F1C2D3E-0002", true},
        {tool("scselect"), "8F1C2D3E-0099", false},
        {tool("scselect"), "hang", false},
        {tool("missing"), "8F1C2D3E-0002", false},
    };
    for (auto& c : cases) {
        locations.toolPath = c.path;
        // Empty until the callback runs, which tells "not answered yet" apart from an answer of
        // false. The callback holds a reference to it, so the queue is run before the iteration
        // ends.
        std::optional<bool> answer;
        locations.selectLocation(c.id, [&](bool switched) { answer = switched; });
        EXPECT_FALSE(answer); // the tool runs off the main thread
        sim().runUntilIdle();
        EXPECT_EQ(answer, c.expected) << c.id;
    }
}
