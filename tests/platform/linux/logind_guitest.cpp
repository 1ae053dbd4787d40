/*
 * Runs a login-window peer and a script runner against a fake login manager on a private message
 * bus, and checks which D-Bus calls they send and how replies, errors and silence come back as
 * codes. A test sets the fake's answer for a member, sends an event or runs a script, then reads
 * the calls the fake recorded. Answers and calls are shared between two threads under one mutex.
 * The record grows through a whole test, so the expected count after the n-th command is n.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

#include "platform/linux/linux_script_runner.h"
#include "platform/linux/logind_login_window.h"
#include "platform/sim/sim_alert_presenter.h"
#include "support/private_bus.h"

using namespace std::chrono_literals;
using platform::linux_desktop::LinuxScriptRunner;
using platform::linux_desktop::LogindLoginWindow;

namespace {

QString uniqueName(const char* prefix) {
    static std::atomic<int> counter = 0;
    return QString("%1-%2").arg(prefix).arg(counter++);
}

// A stand-in for logind's manager object on a private bus. It answers on a thread of its own,
// since the peers call it with blocking calls from the main thread.
class StandInLogind {
public:
    // With silence the call is recorded and claimed but never answered, so the caller waits until
    // its own time limit runs out.
    enum class Behaviour { reply, error, silence };
    struct Answer {
        // A member without an entry in the table gets this default, an empty successful reply, so
        // tests set answers only for failures.
        Behaviour behaviour = Behaviour::reply;
        QString errorName;
        QString errorMessage;
    };
    struct Call {
        QString member;
        QVariantList arguments;
        // Taken from the message's own flag, which tells the service it may ask the user for
        // authorization. It is separate from any bool among the arguments.
        bool interactive;
    };

    // The manager moves to its thread before it is registered, so Qt delivers every call there.
    // The bus name comes last: whoever sees the name already finds the object behind it.
    StandInLogind(const std::string& address, bool ownName)
        : name_(uniqueName("stand-in")),
          bus_(QDBusConnection::connectToBus(QString::fromStdString(address), name_)) {
        thread_.start();
        manager_ = new Manager(*this);
        manager_->moveToThread(&thread_);
        bus_.registerVirtualObject("/org/freedesktop/login1", manager_);
        // Without the name the object is still registered, but calls addressed to logind find no
        // owner on the bus.
        if (ownName)
            bus_.registerService("org.freedesktop.login1");
    }
    // Unregistering and disconnecting stop new calls, and waiting for the thread lets a running
    // one end. Only then may the manager be deleted, since handleMessage uses it and this object's
    // mutex, answers and calls.
    ~StandInLogind() {
        bus_.unregisterObject("/org/freedesktop/login1");
        QDBusConnection::disconnectFromBus(name_);
        thread_.quit();
        thread_.wait();
        delete manager_;
    }

    // Holds from the next call on and until replaced; a second answer for the same member
    // overwrites the first.
    void answer(const QString& member, Answer answer) {
        std::lock_guard lock(mutex_);
        answers_[member] = std::move(answer);
    }
    // Returns a copy made under the lock, so a test can look through it while the other thread may
    // still add calls.
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    class Manager : public QDBusVirtualObject {
    public:
        explicit Manager(StandInLogind& owner) : owner_(owner) {}
        QString introspect(const QString&) const override { return {}; }
        // Records the call and copies its answer out under the lock, then sends with the lock
        // released.
        bool handleMessage(const QDBusMessage& message,
                           const QDBusConnection& connection) override {
            if (message.interface() != "org.freedesktop.login1.Manager")
                return false;
            Answer answer;
            {
                std::lock_guard lock(owner_.mutex_);
                // Recorded before any reply goes out, so once a peer has its answer, calls()
                // already holds the call.
                owner_.calls_.push_back({message.member(), message.arguments(),
                                         message.isInteractiveAuthorizationAllowed()});
                if (auto it = owner_.answers_.find(message.member()); it != owner_.answers_.end())
                    answer = it->second;
            }
            if (answer.behaviour == Behaviour::reply)
                connection.send(message.createReply());
            else if (answer.behaviour == Behaviour::error)
                connection.send(message.createErrorReply(answer.errorName, answer.errorMessage));
            // Also true for silence: false would leave the message to Qt, which answers with an
            // error of its own, and the caller would not run into its timeout.
            return true;
        }

    private:
        StandInLogind& owner_;
    };

    QString name_;
    QDBusConnection bus_;
    QThread thread_;
    // Deleted by hand in the destructor, as an object living in another thread cannot have a
    // parent in this one.
    Manager* manager_ = nullptr;
    mutable std::mutex mutex_;
    std::map<QString, Answer> answers_;
    std::vector<Call> calls_;
};

// The peers under test on their own connection to the private bus.
class LogindTest : public ::testing::Test {
protected:
    explicit LogindTest(bool logindOnBus = true) : logind(bus.address(), logindOnBus) {}
    // The body runs before the members are destroyed, so the peers' connection is dropped while
    // the private bus still exists.
    ~LogindTest() override { QDBusConnection::disconnectFromBus(peerName); }

    // Both peers get a connector with the same name, so whichever connects second shares the
    // connection of the first. The lambda reads bus and peerName through this, which is why both
    // are declared before the peers.
    platform::linux_desktop::BusConnector connector() {
        return [this] {
            return QDBusConnection::connectToBus(QString::fromStdString(bus.address()), peerName);
        };
    }

    PrivateBus bus;
    StandInLogind logind;
    QString peerName = uniqueName("peer");
    platform::sim::SimAlertPresenter alerts;
    LogindLoginWindow loginWindow{connector(), alerts};
    LinuxScriptRunner scripts{connector()};
};

class NoLogindTest : public LogindTest {
protected:
    NoLogindTest() : LogindTest(false) {}
};

} // namespace

// The calls add up over the cases: after "rest", the second one, two are recorded and calls[1]
// must be Reboot. The bool is logind's interactive argument; ending the session passes a session
// id instead.
TEST_F(LogindTest, CommandsThatGoAheadAtOnce) {
    struct Case {
        std::string eventID;
        QString member;
        QVariantList arguments;
    };
    std::vector<Case> cases{
        {"slep", "Suspend", {true}},
        {"rest", "Reboot", {true}},
        {"shut", "PowerOff", {true}},
        {"rlgo", "TerminateSession", {QString("auto")}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(loginWindow.sendEvent(cases[i].eventID, 10s), 0) << cases[i].eventID;
        auto calls = logind.calls();
        ASSERT_EQ(calls.size(), i + 1);
        EXPECT_EQ(calls[i].member, cases[i].member);
        EXPECT_EQ(calls[i].arguments, cases[i].arguments);
        EXPECT_TRUE(calls[i].interactive);
    }
    EXPECT_TRUE(alerts.shown.empty());
}

// An answer is the index of a button: 1 is "Cancel" in all three alerts, 0 the button that goes
// ahead.
TEST_F(LogindTest, CommandsThatAskFirst) {
    struct Case {
        std::string eventID;
        QString member;
        platform::Alert confirmation;
    };
    std::vector<Case> cases{
        {"rrst",
         "Reboot",
         {"Are you sure you want to restart your computer now?", "", {"Restart", "Cancel"}}},
        {"rsdn",
         "PowerOff",
         {"Are you sure you want to shut down your computer now?", "", {"Shut Down", "Cancel"}}},
        {"logo",
         "TerminateSession",
         {"Are you sure you want to quit all applications and log out now?",
          "",
          {"Log Out", "Cancel"}}},
    };
    for (auto& c : cases) {
        // Declined: nothing is sent, and the answer is still success.
        alerts.shown.clear();
        alerts.answers = {1};
        EXPECT_EQ(loginWindow.sendEvent(c.eventID, 10s), 0);
        EXPECT_EQ(alerts.shown, std::vector<platform::Alert>{c.confirmation});
        EXPECT_TRUE(logind.calls().empty());
    }
    // The declined round sent nothing, so the count starts from one here and index i still matches
    // the case.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        alerts.answers = {0};
        EXPECT_EQ(loginWindow.sendEvent(cases[i].eventID, 10s), 0);
        auto calls = logind.calls();
        ASSERT_EQ(calls.size(), i + 1);
        EXPECT_EQ(calls[i].member, cases[i].member);
        EXPECT_TRUE(calls[i].interactive);
    }
}

// The two authorization errors share one code, and the others, logind's own or general, share
// another. Each round replaces the answer set for Suspend.
TEST_F(LogindTest, ErrorsBecomeEventCodes) {
    std::vector<std::pair<QString, std::int32_t>> table{
        {"org.freedesktop.DBus.Error.AccessDenied", -1743},
        {"org.freedesktop.DBus.Error.InteractiveAuthorizationRequired", -1743},
        {"org.freedesktop.login1.OperationInProgress", -10000},
        {"org.freedesktop.DBus.Error.Failed", -10000},
    };
    for (auto& [name, code] : table) {
        logind.answer("Suspend", {StandInLogind::Behaviour::error, name, "refused"});
        EXPECT_EQ(loginWindow.sendEvent("slep", 10s), code) << name.toStdString();
    }
}

// The limit given to sendEvent bounds the wait for the reply; 200 ms keeps the test short.
TEST_F(LogindTest, NoAnswerInTimeIsATimeout) {
    logind.answer("Reboot", {StandInLogind::Behaviour::silence});
    EXPECT_EQ(loginWindow.sendEvent("rest", 200ms), -1712);
}

// The event is turned down before an alert is shown or a call is sent.
TEST_F(LogindTest, AnUnknownEventIsNotHandled) {
    EXPECT_EQ(loginWindow.sendEvent("quit", 10s), -1708);
    EXPECT_TRUE(logind.calls().empty());
    EXPECT_TRUE(alerts.shown.empty());
}

// The bus itself can be reached here; only the service name has no owner.
TEST_F(NoLogindTest, NoLogindOnTheBusIsAMissingTarget) {
    EXPECT_EQ(loginWindow.sendEvent("slep", 10s), -600);
    EXPECT_TRUE(logind.calls().empty());
}

TEST(LogindBus, ABusThatCannotBeReachedIsAMissingTarget) {
    platform::sim::SimAlertPresenter alerts;
    auto name = uniqueName("unreachable");
    // The connector captures name by reference, so name has to be declared before the peer and
    // outlive it.
    LogindLoginWindow loginWindow(
        [&] { return QDBusConnection::connectToBus("unix:path=/nonexistent/bus", name); }, alerts);
    EXPECT_EQ(loginWindow.sendEvent("slep", 10s), -600);
    QDBusConnection::disconnectFromBus(name);
}

namespace {
const std::string lockScreen =
    R"(tell application "System Events" to key code 12 using {command down, control down})";
const std::string forceQuit =
    R"(tell application "System Events" to key code 53 using {command down, option down})";
// Ends inside the tell block, after the indentation, so a test appends one command and "end tell".
const std::string dock = "tell application \"System Events\" to tell dock preferences\n    ";
} // namespace

// One script object is run twice. A refused call gives the code that sendEvent gives for the same
// error, with the bus's message text passed on.
TEST_F(LogindTest, LockingTheScreenLocksTheSession) {
    auto script = scripts.scriptWithSource(lockScreen);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->execute(), std::nullopt);
    auto calls = logind.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].member, "LockSession");
    EXPECT_EQ(calls[0].arguments, QVariantList{QString("auto")});

    logind.answer("LockSession", {StandInLogind::Behaviour::error,
                                  "org.freedesktop.DBus.Error.AccessDenied", "Permission denied"});
    EXPECT_EQ(script->execute(), (platform::ScriptErrorInfo{-1743, "Permission denied"}));
}

// These sources are accepted as scripts, and the failure comes only from execute(), without a call
// to logind.
TEST_F(LogindTest, TheDockDoesNotExist) {
    std::vector<std::pair<std::string, std::string>> table{
        {dock + "set autohide to not autohide\nend tell", "There is no Dock on this system."},
        {dock + "set magnification to not magnification\nend tell",
         "There is no Dock on this system."},
        {dock + "set screen edge to left\nend tell", "There is no Dock on this system."},
        {dock + "set screen edge to bottom\nend tell", "There is no Dock on this system."},
        {dock + "set screen edge to right\nend tell", "There is no Dock on this system."},
    };
    for (auto& [source, message] : table) {
        auto script = scripts.scriptWithSource(source);
        ASSERT_TRUE(script) << source;
        auto error = script->execute();
        ASSERT_TRUE(error) << source;
        EXPECT_EQ(error->message, message);
    }
    EXPECT_TRUE(logind.calls().empty());
}

// A source must match as a whole: one more newline, a leading space or an inserted line is enough
// to get no script. The edge "top" is refused although left, bottom and right are accepted above.
TEST_F(LogindTest, AnyOtherSourceCannotBeUsed) {
    for (auto& source : std::vector<std::string>{
             "",
             lockScreen + "\n",
             " " + forceQuit,
             dock + "set screen edge to top\nend tell",
             dock + "set screen edge to left\nend tell\n",
             dock + "set screen edge to left\ndo shell script \"true\"\nend tell",
             "tell application \"System Events\" to key code 12",
             "do shell script \"true\"",
         })
        EXPECT_FALSE(scripts.scriptWithSource(source)) << source;
    EXPECT_TRUE(logind.calls().empty());
}
