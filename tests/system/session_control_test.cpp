/*
 * Sends session commands through SessionControl to a simulated login window and checks both
 * directions. What goes out is read back from the window's sent list, and the result codes coming
 * in are queued in its answers. The last two tests need no simulation, since a Failure is a plain
 * value with a short form and a worded one.
 */
#include "platform/sim/sim_login_window.h"
#include "support/sim_test.h"
#include "system/session_control.h"

using namespace std::chrono_literals;
using bridges::SessionControl;
using Command = SessionControl::Command;
using Failure = SessionControl::Failure;

class SessionControlTest : public SimTest {
protected:
    platform::sim::SimLoginWindow& loginWindow() {
        return sim().get<platform::sim::SimLoginWindow>();
    }
};

TEST_F(SessionControlTest, EachCommandSendsItsEvent) {
    std::vector<std::pair<Command, std::string>> table{
        {Command::sleep, "slep"},         {Command::restart, "rrst"},
        {Command::shutdown, "rsdn"},      {Command::logOut, "logo"},
        {Command::restartForced, "rest"}, {Command::shutdownForced, "shut"},
        {Command::logOutForced, "rlgo"},
    };
    for (auto& [command, eventID] : table) {
        // The comparison below is against the whole list, so events left from the previous command
        // would make it fail.
        loginWindow().sent.clear();
        EXPECT_EQ(SessionControl::sendCommand(command), std::nullopt) << eventID;
        EXPECT_EQ(loginWindow().sent,
                  (std::vector<platform::sim::SimLoginWindow::Sent>{{eventID, 10s}}));
    }
}

TEST_F(SessionControlTest, FailuresTellAPermissionRefusalApart) {
    // Of these codes, -1743 alone becomes notPermitted; the others keep their number inside
    // sendFailed.
    std::vector<std::pair<std::int32_t, Failure>> table{
        {-1743, Failure::notPermitted()},
        {-1712, Failure::sendFailed(-1712)},
        {-600, Failure::sendFailed(-600)},
        {-10000, Failure::sendFailed(-10000)},
    };
    for (auto& [code, expected] : table) {
        loginWindow().answers.push_back(code);
        EXPECT_EQ(SessionControl::sendCommand(Command::restart), expected) << code;
    }
}

TEST(SessionFailure, TextualForm) {
    EXPECT_EQ(Failure::sendFailed(-1712).description(), "sendFailed(-1712)");
    EXPECT_EQ(Failure::sendFailed(7).description(), "sendFailed(7)");
    EXPECT_EQ(Failure::notPermitted().description(), "notPermitted");
}

TEST(SessionFailure, MessageInWords) {
    // A code without a wording of its own shows its number: 7 ends in "(error 7)", while -10000
    // gets the same sentence without it.
    std::vector<std::pair<Failure, std::string>> table{
        {Failure::sendFailed(-600), "The system's session service is not running."},
        {Failure::sendFailed(-1708), "The system's session service does not know this command."},
        {Failure::sendFailed(-1712), "The system's session service did not answer in time."},
        {Failure::sendFailed(-10000), "The system's session service could not carry it out."},
        {Failure::sendFailed(7), "The system's session service could not carry it out (error 7)."},
        {Failure::notPermitted(), "The system's session service did not allow it."},
    };
    for (const auto& [failure, message] : table)
        EXPECT_EQ(failure.message(), message) << failure.description();
}
