#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

#include "menu/shortcuts_provider.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

using namespace std::chrono_literals;
using menu::Shortcut;
using menu::ShortcutFolder;
using menu::ShortcutsLibrary;
using menu::ShortcutsProvider;
using Failure = ShortcutsProvider::Failure;

namespace {

std::string tool(const std::string& name) {
    return testDataPath("menu/tools/" + name);
}

// Shared by the parsing cases and the fake tool's expected library, which both name Resize Images.
constexpr auto resizeID = "4A1B2C3D-0000-4000-8000-000000000001";

} // namespace

// The identifier is the last group in parentheses and must be preceded by a blank and a name and
// followed by nothing. Earlier parentheses belong to the name, even when they hold a valid
// identifier. The result puts the identifier first, the reverse of the line, and keeps its letter
// case.
TEST(ShortcutLine, ParsesNameAndIdentifier) {
    using Parsed = std::optional<std::pair<std::string, std::string>>;
    struct Case {
        std::string line;
        Parsed expected;
    };
    // A std::string, because the cases join it to literals with + and two plain character pointers
    // can't be added.
    std::string id = resizeID;
    std::string lower = "4a1b2c3d-0000-4000-8000-00000000000a";
    // The misplaced hyphens case still has 36 characters and 32 hex digits, so neither count
    // rejects it; the position of each hyphen has to be checked. The short one has 35 characters.
    std::vector<Case> cases{
        {"Resize Images (" + id + ")", Parsed{{id, "Resize Images"}}},
        {"alpha (" + lower + ")", Parsed{{lower, "alpha"}}},
        {"Name (with parens) (" + id + ")", Parsed{{id, "Name (with parens)"}}},
        {"Twice (" + lower + ") (" + id + ")", Parsed{{id, "Twice (" + lower + ")"}}},
        {"Resize Images (not-a-uuid)", std::nullopt},
        {"Resize Images", std::nullopt},
        {" (" + id + ")", std::nullopt},
        {"NoBlank(" + id + ")", std::nullopt},
        {"Trailing (" + id + ") ", std::nullopt},
        {"Carriage (" + id + ")\r", std::nullopt},
        {"Short (" + id.substr(1) + ")", std::nullopt},
        {"Not hex (4A1B2C3D-0000-4000-8000-00000000000G)", std::nullopt},
        {"Misplaced hyphens (4A1B2C3D0-000-4000-8000-000000000001)", std::nullopt},
        {"", std::nullopt},
        {")", std::nullopt},
    };
    for (auto& c : cases)
        EXPECT_EQ(ShortcutsProvider::parseShortcutLine(c.line), c.expected) << c.line;
}

TEST(ShortcutsToolFailure, MessageFromStandardErrorOrStatus) {
    struct Case {
        std::string errors;
        int status;
        std::string expected;
    };
    // Blanks are trimmed first, then one leading "Error: " is removed. That order explains "Error:
    // ", which is trimmed to "Error:" and no longer matches the prefix with its blank, so it
    // stays. Text that is blank after trimming gives way to the exit status. A byte that isn't
    // valid UTF-8 becomes the replacement character, EF BF BD.
    std::vector<Case> cases{
        {"Error: Not allowed\n", 1, "Not allowed"},
        {"", 3, "The Shortcuts tool exited with status 3."},
        {" \n\t\r\n", 2, "The Shortcuts tool exited with status 2."},
        {"Something broke\n", 1, "Something broke"},
        {"\n  Error: trimmed first  \n", 1, "trimmed first"},
        {"Error:no blank", 1, "Error:no blank"},
        {"Error: ", 1, "Error:"},
        {"Error: Error: twice", 1, "Error: twice"},
        {"bad \xff byte", 1, "bad \xEF\xBF\xBD byte"},
    };
    for (auto& c : cases)
        EXPECT_EQ(ShortcutsProvider::toolFailureMessage(c.errors, c.status), c.expected)
            << c.errors;
}

TEST(ShortcutsToolFailure, Texts) {
    EXPECT_EQ(Failure::failed("Not allowed").description(), "Not allowed");
    EXPECT_EQ(Failure::notInstalled().description(),
              "The Shortcuts command-line tool is not installed on this computer.");
    EXPECT_EQ(Failure::timedOut().description(), "The Shortcuts service did not respond.");
}

namespace {

// Answers the listing's tool runs from a table, keyed by the arguments joined with blanks.
class ScriptedTool {
public:
    using Answer = std::expected<std::string, Failure>;
    explicit ScriptedTool(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {}

    // The returned function holds a pointer to this object, so the ScriptedTool must outlive it.
    // Calls are recorded before the lookup, so unscripted ones show up in calls as well.
    ShortcutsProvider::ToolRun run() {
        return [this](const std::vector<std::string>& arguments) -> Answer {
            // A blank goes in front of an argument once the key has text, so "list", "--folders",
            // "--show-identifiers" becomes the key in foldersCall.
            std::string key;
            for (auto& argument : arguments)
                key += (key.empty() ? "" : " ") + argument;
            calls.push_back(key);
            auto it = answers_.find(key);
            // A call that isn't in the table answers with a failure, as a tool run would, so the
            // listing under test goes on and the difference shows in its result.
            return it == answers_.end() ? Answer(std::unexpected(Failure::failed("unexpected")))
                                        : it->second;
        };
    }
    std::vector<std::string> calls;

private:
    std::map<std::string, Answer> answers_;
};

const std::string ungroupedCall = "list --folder-name none --show-identifiers";
const std::string foldersCall = "list --folders --show-identifiers";

// Ends in a newline so that several lines can be joined into one listing. The number is padded to
// twelve digits: 10 gives a last group of 000000000010, which keeps the identifier valid for the
// parser. Its 36 characters and the terminator fit into the 40 bytes.
std::string line(const std::string& name, int number) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", number);
    return name + " (" + id + ")\n";
}

// Uses the same identifier pattern as line(), so shortcut("One", 1) is what the parser must make
// of line("One", 1).
Shortcut shortcut(const std::string& name, int number) {
    char id[40];
    std::snprintf(id, sizeof id, "00000000-0000-4000-8000-%012d", number);
    return {id, name};
}

// Needs just the identifier of the folder, so the name is left empty. A folder made with
// line("Kept", 10) is then listed by folderCall(10).
std::string folderCall(int number) {
    return "list --folder-name " + shortcut("", number).id + " --show-identifiers";
}

} // namespace

TEST(ShortcutsListing, AFailedFirstListingBecomesTheLibrarysFailure) {
    for (auto failure :
         {Failure::failed("No access"), Failure::notInstalled(), Failure::timedOut()}) {
        ScriptedTool tool({{ungroupedCall, std::unexpected(failure)}});
        auto library = ShortcutsProvider::listLibraryWith(tool.run());
        EXPECT_EQ(library, (ShortcutsLibrary{{}, {}, failure.description()}));
        // After the first failure no further call is made: folders are not asked for.
        EXPECT_EQ(tool.calls, std::vector<std::string>{ungroupedCall});
    }
}

TEST(ShortcutsListing, FailedFolderListingsOnlyDropFolders) {
    // When the list of folders itself fails, the ungrouped shortcuts stay and the library reports
    // no failure.
    ScriptedTool noFolders(
        {{ungroupedCall, line("One", 1)}, {foldersCall, std::unexpected(Failure::timedOut())}});
    EXPECT_EQ(ShortcutsProvider::listLibraryWith(noFolders.run()),
              (ShortcutsLibrary{{}, {shortcut("One", 1)}, std::nullopt}));

    // Here one of two folders can't be listed. It is left out entirely instead of appearing empty,
    // and the other keeps its content.
    ScriptedTool oneFolderFails({{ungroupedCall, ""},
                                 {foldersCall, line("Kept", 10) + line("Lost", 11)},
                                 {folderCall(10), line("Inside", 2)},
                                 {folderCall(11), std::unexpected(Failure::failed("gone"))}});
    EXPECT_EQ(
        ShortcutsProvider::listLibraryWith(oneFolderFails.run()),
        (ShortcutsLibrary{{ShortcutFolder{shortcut("", 10).id, "Kept", {shortcut("Inside", 2)}}},
                          {},
                          std::nullopt}));
}

TEST(ShortcutsListing, EqualNamesKeepTheirListingOrder) {
    // Names are compared without regard to case, so "same" and "Same" are equal and must stay in
    // the order listed, 3 before 1. Sorting by identifier or by capitals first would swap them.
    ScriptedTool tool(
        {{ungroupedCall, line("same", 3) + line("Same", 1) + line("b", 2)}, {foldersCall, ""}});
    auto library = ShortcutsProvider::listLibraryWith(tool.run());
    EXPECT_EQ(library.ungrouped,
              (std::vector<Shortcut>{shortcut("b", 2), shortcut("same", 3), shortcut("Same", 1)}));
}

TEST(ShortcutsListing, TheFakeToolsLibrary) {
    ShortcutsProvider provider{tool("shortcuts")};
    auto library = provider.listLibrary();
    // Takes the name first for readability and swaps the two, since a Shortcut starts with its
    // identifier.
    auto s = [](const std::string& name, const std::string& id) { return Shortcut{id, name}; };
    // Digits in names compare by value, so "9 Home" comes before "10 Work"; a comparison by
    // character would put "10" first. Letter case doesn't matter either, so "alpha" precedes
    // "Name".
    ShortcutsLibrary expected{
        {
            ShortcutFolder{"F0000000-0000-4000-8000-000000000002",
                           "9 Home",
                           {s("Lights", "4A1B2C3D-0000-4000-8000-000000000007")}},
            // Resize Images is also ungrouped, so it is listed only there.
            ShortcutFolder{"F0000000-0000-4000-8000-000000000001",
                           "10 Work",
                           {s("Backup", "4A1B2C3D-0000-4000-8000-000000000006"),
                            s("Deploy", "4A1B2C3D-0000-4000-8000-000000000005")}},
            // An empty folder stays; the one whose listing failed is left out.
            ShortcutFolder{"F0000000-0000-4000-8000-000000000004", "Empty", {}},
        },
        {
            s("alpha", "4a1b2c3d-0000-4000-8000-00000000000a"),
            s("Name (with parens)", "4A1B2C3D-0000-4000-8000-000000000004"),
            s("Resize Images", resizeID),
            s("zeta", "4A1B2C3D-0000-4000-8000-000000000002"),
        },
        std::nullopt,
    };
    EXPECT_EQ(library, expected);
}

TEST(ShortcutsListing, AnUnavailableServiceGivesItsMessage) {
    ShortcutsProvider provider{tool("shortcuts-unavailable")};
    EXPECT_EQ(provider.listLibrary(),
              (ShortcutsLibrary{{}, {}, "The Shortcuts service is unavailable."}));
}

TEST(ShortcutsTool, AMissingOrUnusableToolIsNotInstalled) {
    TempDir dir;
    auto plain = dir.write("plain", "#!/bin/sh\necho hello\n");
    ::chmod(plain.c_str(), 0644);
    auto badInterpreter = dir.write("bad", "#!/nonexistent/interpreter\n");
    ::chmod(badInterpreter.c_str(), 0755);
    // Three ways in which a tool can't be started: no file, no execute permission, and a script
    // whose interpreter doesn't exist. All must give the same failure, both from a direct run and
    // as the text of a listing.
    for (auto path : {dir.path() / "missing", plain, badInterpreter}) {
        ShortcutsProvider provider{path.string()};
        EXPECT_EQ(provider.runTool({"list"}, true, 10s), std::unexpected(Failure::notInstalled()))
            << path;
        EXPECT_EQ(provider.listLibrary(),
                  (ShortcutsLibrary{{}, {}, Failure::notInstalled().description()}));
    }
}

TEST(ShortcutsTool, RunsAndTheirFailures) {
    ShortcutsProvider provider{tool("shortcuts")};
    using Result = std::expected<std::string, Failure>;
    struct Case {
        std::string argument;
        Result expected;
    };
    // These runs don't capture output, so success gives an empty string whatever the tool prints.
    // Error text is still read, as "Not allowed" shows, and a run without any falls back to its
    // status. A process ended by a signal has no exit status and gets its own wording.
    std::vector<Case> cases{
        // Not captured: the tool's output is not read.
        {"4A1B2C3D-0000-4000-8000-000000000005", Result("")},
        {"4A1B2C3D-0000-4000-8000-000000000006", std::unexpected(Failure::failed("Not allowed"))},
        {"4A1B2C3D-0000-4000-8000-000000000007",
         std::unexpected(Failure::failed("The Shortcuts tool exited with status 3."))},
        {"crash", std::unexpected(Failure::failed("The shortcuts tool ended on signal 11."))},
    };
    for (auto& c : cases)
        EXPECT_EQ(provider.runTool({"run", c.argument}, false, 10s), c.expected) << c.argument;
    // Capturing the output doesn't change how a failed run is reported.
    EXPECT_EQ(provider.runTool({"run", "4A1B2C3D-0000-4000-8000-000000000007"}, true, 10s),
              cases[2].expected);
    // Captured output comes back as printed, with its final newline; splitting it into lines is
    // left to the listing.
    EXPECT_EQ(provider.runTool({"list", "--folder-name", "F0000000-0000-4000-8000-000000000002",
                                "--show-identifiers"},
                               true, 10s),
              Result("Lights (4A1B2C3D-0000-4000-8000-000000000007)\n"));
}

TEST(ShortcutsTool, AToolThatHangsTimesOut) {
    ShortcutsProvider provider{tool("shortcuts")};
    // The limit is 100 milliseconds instead of the 10 seconds used elsewhere, so the test waits
    // just briefly for a tool that doesn't end.
    EXPECT_EQ(provider.runTool({"run", "hang"}, true, 100ms), std::unexpected(Failure::timedOut()));
}

TEST(ShortcutsTool, RunningAShortcut) {
    ShortcutsProvider provider{tool("shortcuts")};
    EXPECT_TRUE(provider.runShortcut("4A1B2C3D-0000-4000-8000-000000000005").has_value());
    // The failure of the tool run reaches the caller of runShortcut unchanged.
    EXPECT_EQ(provider.runShortcut("4A1B2C3D-0000-4000-8000-000000000006"),
              std::unexpected(Failure::failed("Not allowed")));
}
