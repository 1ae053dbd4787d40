/*
 * Follows a Dock command to its script text and on to the script runner, and a script error back
 * to a Failure. The simulated runner records what was executed and can be told which sources fail
 * or do not compile. The tests of plain text need no simulated system and so do without the
 * fixture.
 */
#include "platform/sim/sim_script_runner.h"
#include "support/sim_test.h"
#include "system/system_events_bridge.h"

using bridges::SystemEventsBridge;
using DockCommand = SystemEventsBridge::DockCommand;
using Edge = SystemEventsBridge::ScreenEdge;
using Failure = SystemEventsBridge::Failure;
using platform::ScriptErrorInfo;

class SystemEventsBridgeTest : public SimTest {
protected:
    platform::sim::SimScriptRunner& runner() { return sim().get<platform::sim::SimScriptRunner>(); }
};

TEST(DockScripts, Texts) {
    // The texts are compared whole, so the line breaks, the four-space indent and the missing
    // newline at the end all count.
    const std::string tell = "tell application \"System Events\" to tell dock preferences\n";
    std::vector<std::pair<DockCommand, std::string>> table{
        {DockCommand::toggleHiding(), tell + "    set autohide to not autohide\nend tell"},
        {DockCommand::toggleMagnification(),
         tell + "    set magnification to not magnification\nend tell"},
        {DockCommand::setScreenEdge(Edge::left), tell + "    set screen edge to left\nend tell"},
        {DockCommand::setScreenEdge(Edge::bottom),
         tell + "    set screen edge to bottom\nend tell"},
        {DockCommand::setScreenEdge(Edge::right), tell + "    set screen edge to right\nend tell"},
    };
    for (auto& [command, script] : table)
        EXPECT_EQ(SystemEventsBridge::dockScript(command), script);
}

TEST_F(SystemEventsBridgeTest, ADockCommandRunsItsScript) {
    auto script = SystemEventsBridge::dockScript(DockCommand::setScreenEdge(Edge::bottom));
    EXPECT_EQ(SystemEventsBridge::runDockCommand(DockCommand::setScreenEdge(Edge::bottom)),
              std::nullopt);
    // Matching against dockScript's own output ties the two functions together: the script ran
    // once, unchanged.
    EXPECT_EQ(runner().executed, std::vector<std::string>{script});
}

TEST_F(SystemEventsBridgeTest, FailureForms) {
    struct Case {
        ScriptErrorInfo error;
        Failure expected;
    };
    // The code -1743 decides alone, with or without a message. Otherwise the message is used, even
    // when there is no number. Only without a message is the number written out, and a missing
    // number then shows as 0.
    std::vector<Case> cases{
        {{-1743, "Not authorised to send Apple events."}, Failure::notPermitted()},
        {{-1743, std::nullopt}, Failure::notPermitted()},
        {{std::nullopt, "Can’t get dock preferences."},
         Failure::scriptError("Can’t get dock preferences.")},
        {{-1728, "Can’t get dock preferences."},
         Failure::scriptError("Can’t get dock preferences.")},
        {{-1728, std::nullopt}, Failure::scriptError("unknown error -1728")},
        {{std::nullopt, std::nullopt}, Failure::scriptError("unknown error 0")},
    };
    for (auto& c : cases) {
        // Each pass overwrites the entry for the same source, so only the current case's error is
        // in force.
        runner().failures["a script"] = c.error;
        EXPECT_EQ(SystemEventsBridge::runScript("a script"), c.expected)
            << c.expected.description();
    }
}

TEST_F(SystemEventsBridgeTest, ASourceThatCannotBeUsedIsNotRun) {
    runner().uncompilable.insert("not a script");
    EXPECT_EQ(SystemEventsBridge::runScript("not a script"),
              Failure::scriptError("could not compile script"));
    // The error alone would not show that the source was held back; the empty record does.
    EXPECT_TRUE(runner().executed.empty());
}

TEST(SystemEventsFailure, TextualForm) {
    EXPECT_EQ(Failure::scriptError("could not compile script").description(),
              "scriptError(\"could not compile script\")");
    EXPECT_EQ(Failure::notPermitted().description(), "notPermitted");
}
