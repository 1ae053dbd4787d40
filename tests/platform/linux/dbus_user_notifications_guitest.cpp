/*
 * Runs a DBusUserNotificationCenter against a notification server of the test's own and checks
 * both directions: requests that become Notify and CloseNotification calls, and signals that come
 * back as delegate responses. The server records the calls on its own thread under a mutex, and
 * the tests poll copies of those records with waitUntil. Variants of the fixture give the server
 * fewer capabilities, keep it from answering, or leave it out.
 */
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <mutex>

#include "platform/linux/dbus_user_notifications.h"
#include "support/private_bus.h"
#include "support/qt_wait.h"

using namespace std::chrono_literals;
using platform::NotificationRequest;
using platform::linux_desktop::DBusUserNotificationCenter;

namespace {

// QtDBus hands back the existing connection when a name is used again, so the counter keeps the
// connections of successive tests in one process apart.
QString uniqueName(const char* prefix) {
    static std::atomic<int> counter = 0;
    return QString("%1-%2").arg(prefix).arg(counter++);
}

// A stand-in for the desktop's notification server on a private bus, answering on a thread of
// its own.
class StandInServer {
public:
    struct Notify {
        QString appName;
        std::uint32_t replacesId;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        std::int32_t timeout;
    };

    // No capabilities means that GetCapabilities is counted but never answered, which differs from
    // answering with an empty list.
    StandInServer(const std::string& address, std::optional<QStringList> capabilities)
        : name_(uniqueName("server")),
          bus_(QDBusConnection::connectToBus(QString::fromStdString(address), name_)),
          capabilities_(std::move(capabilities)) {
        thread_.start();
        // The object moves to the running thread before it is registered, so its calls are handled
        // there even while the test's thread is busy. The service name is claimed last: once a
        // client can see it, there is an object to answer.
        object_ = new Object(*this);
        object_->moveToThread(&thread_);
        bus_.registerVirtualObject("/org/freedesktop/Notifications", object_);
        bus_.registerService("org.freedesktop.Notifications");
    }
    ~StandInServer() {
        // The order matters: first no new calls can arrive, then quit() and wait() let a running
        // handler finish, and after that the object can be deleted from this thread.
        bus_.unregisterObject("/org/freedesktop/Notifications");
        QDBusConnection::disconnectFromBus(name_);
        thread_.quit();
        thread_.wait();
        delete object_;
    }

    // Returns a copy made under the lock, because the server's thread may append at the same time.
    std::vector<Notify> notifications() const {
        std::lock_guard lock(mutex_);
        return notifications_;
    }
    std::vector<std::uint32_t> closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }
    int capabilityQueries() const {
        std::lock_guard lock(mutex_);
        return capabilityQueries_;
    }
    // The user clicks notification id (its default action, or another).
    void invoke(std::uint32_t id, const QString& action = "default") {
        // Sent over the connection that owns the service name, which is what sets it apart from
        // the forged signal tested below.
        auto signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                 "org.freedesktop.Notifications", "ActionInvoked");
        signal << id << action;
        bus_.send(signal);
    }

    // The user dismisses notification id.
    void dismiss(std::uint32_t id) {
        auto signal =
            QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                       "org.freedesktop.Notifications", "NotificationClosed");
        // The explicit type matters: the C++ type sets the D-Bus type of the argument, and a plain
        // 2 would go out as a signed integer and change the signature.
        signal << id << std::uint32_t(2);
        bus_.send(signal);
    }

private:
    class Object : public QDBusVirtualObject {
    public:
        explicit Object(StandInServer& owner) : owner_(owner) {}
        QString introspect(const QString&) const override { return {}; }
        // Runs on the server's thread. Returning false leaves a message for another interface to
        // QtDBus; true claims it, even where no reply is sent on purpose.
        bool handleMessage(const QDBusMessage& message,
                           const QDBusConnection& connection) override {
            if (message.interface() != "org.freedesktop.Notifications")
                return false;
            auto arguments = message.arguments();
            // Held until the reply is sent, and each call is recorded before its reply, so a
            // client that has its answer can count on the record being there.
            std::lock_guard lock(owner_.mutex_);
            if (message.member() == "GetCapabilities") {
                ++owner_.capabilityQueries_;
                // Without a reply the client has to run into its own timeout.
                if (owner_.capabilities_)
                    connection.send(message.createReply(*owner_.capabilities_));
            } else if (message.member() == "Notify" && arguments.size() == 8) {
                // The argument at index 2 is not kept. The hints arrive as a still-packed D-Bus
                // argument, so they need qdbus_cast rather than a plain conversion.
                Notify notify{arguments[0].toString(),     arguments[1].toUInt(),
                              arguments[3].toString(),     arguments[4].toString(),
                              arguments[5].toStringList(), qdbus_cast<QVariantMap>(arguments[6]),
                              arguments[7].toInt()};
                owner_.notifications_.push_back(notify);
                // A replacement keeps its id, while 0 asks for a fresh one. The first Notify gets
                // 7, one that replaces 7 gets 7 again, and the next new one gets 8.
                std::uint32_t id = notify.replacesId ? notify.replacesId : owner_.nextId_++;
                connection.send(message.createReply(QVariant::fromValue(id)));
            } else if (message.member() == "CloseNotification" && arguments.size() == 1) {
                auto id = arguments[0].toUInt();
                owner_.closed_.push_back(id);
                connection.send(message.createReply());
                auto signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                         "org.freedesktop.Notifications",
                                                         "NotificationClosed");
                // Reason 3 marks a close asked for by CloseNotification, where dismiss() sends 2.
                signal << id << std::uint32_t(3);
                connection.send(signal);
            } else {
                // An unknown member, or a known one with the wrong number of arguments, fails at
                // once instead of leaving the caller waiting.
                connection.send(message.createErrorReply(QDBusError::UnknownMethod, "no"));
            }
            return true;
        }

    private:
        StandInServer& owner_;
    };

    // Must stay declared before bus_: members are initialised in declaration order, and bus_
    // connects under this name.
    QString name_;
    QDBusConnection bus_;
    std::optional<QStringList> capabilities_;
    QThread thread_;
    Object* object_ = nullptr;
    // Guards the members below it, which the server's thread writes. capabilities_ needs no lock
    // because it doesn't change after construction.
    mutable std::mutex mutex_;
    std::vector<Notify> notifications_;
    std::vector<std::uint32_t> closed_;
    int capabilityQueries_ = 0;
    // Not 0, since a replacesId of 0 means that nothing is replaced. The tests below expect the
    // first id to be 7.
    std::uint32_t nextId_ = 7;
};

// Records what the center asks and reports, and completes each call before returning, so a test
// has nothing left to release.
struct Delegate : platform::UserNotificationCenterDelegate {
    void willPresentNotification(const NotificationRequest& request,
                                 std::function<void(unsigned)> completion) override {
        asked.push_back(request.identifier);
        completion(presentation);
    }
    void didReceiveNotificationResponse(const platform::NotificationResponse& response,
                                        std::function<void()> completion) override {
        responses.push_back({response.request.identifier, response.actionIdentifier});
        completion();
    }
    // The answer given to willPresentNotification. With 18 a request made while active is still
    // sent, with 2 it is not.
    unsigned presentation = 18;
    std::vector<std::string> asked;
    std::vector<std::pair<std::string, std::string>> responses;
};

class NotificationsTest : public ::testing::Test {
protected:
    // The server is on the bus before the center is made, so the center never meets a bus where
    // the service is still to come, except in the variant without a server.
    explicit NotificationsTest(std::optional<QStringList> capabilities =
                                   QStringList{"actions", "body", "body-markup", "sound"},
                               bool withServer = true) {
        if (withServer)
            server.emplace(bus.address(), std::move(capabilities));
        DBusUserNotificationCenter::Options options;
        // Reads the member at each call, so a test can switch `active` after the center is built.
        options.isActive = [this] { return active; };
        options.applicationName = "Tool";
        // Short, so that the test with the silent server doesn't wait long for its refusal.
        options.capabilitiesTimeoutMs = 500;
        center = std::make_unique<DBusUserNotificationCenter>(
            [this] {
                // Connects under peerName so that the destructor can close the same connection by
                // name.
                return QDBusConnection::connectToBus(QString::fromStdString(bus.address()),
                                                     peerName);
            },
            options);
        center->setDelegate(delegate);
    }
    ~NotificationsTest() override {
        // The center goes before the connection it uses is closed. The server and the bus follow
        // as members, in reverse order of declaration.
        center.reset();
        QDBusConnection::disconnectFromBus(peerName);
    }

    // The answer to a permission request.
    std::optional<std::pair<bool, bool>> askPermission() {
        // The pair holds whether permission was granted and whether an error came with the answer.
        // It stays empty if the wait ends without an answer, which fails the comparison in the
        // tests.
        std::optional<std::pair<bool, bool>> answer;
        center->requestAuthorization(6, [&](bool granted, std::optional<platform::Failure> error) {
            answer = {granted, error.has_value()};
        });
        waitUntil([&] { return answer.has_value(); });
        return answer;
    }

    NotificationRequest request(const std::string& title = "Tool 2.1 is available") const {
        // The identifier is the same for each request, so a second one concerns the same
        // notification. The body holds <, > and & so that escaped and plain text can be told
        // apart.
        return {"QVRTUpdateAvailable", {title, "Click to <install> it & go.", true}};
    }

    // Declared first and so destroyed last, after the server that is connected to it.
    PrivateBus bus;
    std::optional<StandInServer> server;
    QString peerName = uniqueName("peer");
    bool active = false;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::unique_ptr<DBusUserNotificationCenter> center;
};

class PlainServerTest : public NotificationsTest {
protected:
    // Lacks both "actions" and "body-markup", so it serves the permission test and the test of the
    // unescaped body.
    PlainServerTest() : NotificationsTest(QStringList{"body"}) {}
};
class SilentServerTest : public NotificationsTest {
protected:
    SilentServerTest() : NotificationsTest(std::nullopt) {}
};
// `server` stays empty here, so tests on this fixture must not dereference it.
class NoServerTest : public NotificationsTest {
protected:
    NoServerTest() : NotificationsTest(std::nullopt, false) {}
};

TEST_F(NotificationsTest, PermissionIsAServerWithActions) {
    EXPECT_EQ(askPermission(), std::make_pair(true, false));
}

TEST_F(PlainServerTest, AServerWithoutActionsGivesNoPermission) {
    // Refused without an error, because the server did answer. A silent or absent server gives the
    // same refusal with an error.
    EXPECT_EQ(askPermission(), std::make_pair(false, false));
}

TEST_F(SilentServerTest, AServerThatDoesNotAnswerGivesNoPermission) {
    EXPECT_EQ(askPermission(), std::make_pair(false, true));
}

TEST_F(NoServerTest, NoServerGivesNoPermission) {
    EXPECT_EQ(askPermission(), std::make_pair(false, true));
}

TEST_F(NotificationsTest, NotifyCarriesTheRequest) {
    center->add(request());
    // Fatal on failure, since the next line takes the first element.
    ASSERT_TRUE(waitUntil([&] { return server->notifications().size() == 1; }));
    auto notify = server->notifications()[0];
    EXPECT_EQ(notify.appName, "Tool");
    EXPECT_EQ(notify.replacesId, 0u);
    EXPECT_EQ(notify.summary, "Tool 2.1 is available");
    EXPECT_EQ(notify.body, "Click to &lt;install&gt; it &amp; go.") << "escaped under body-markup";
    EXPECT_EQ(notify.actions, (QStringList{"default", "Show"}));
    EXPECT_EQ(notify.hints.value("sound-name").toString(), "message-new-instant");
    EXPECT_EQ(notify.timeout, -1);
    EXPECT_TRUE(delegate->asked.empty()) << "not active: not asked";
}

TEST_F(PlainServerTest, APlainBodyIsSentAsItIs) {
    center->add(request());
    ASSERT_TRUE(waitUntil([&] { return server->notifications().size() == 1; }));
    EXPECT_EQ(server->notifications()[0].body, "Click to <install> it & go.");
}

TEST_F(NotificationsTest, ANewRequestReplacesTheDeliveredOne) {
    center->add(request());
    // The id comes back with the server's reply. Waiting for it makes sure that the second request
    // meets a delivered notification and not one still on its way.
    ASSERT_TRUE(waitUntil([&] { return center->notificationID("QVRTUpdateAvailable") == 7u; }));
    center->add(request("Tool 2.2 is available"));
    ASSERT_TRUE(waitUntil([&] { return server->notifications().size() == 2; }));
    EXPECT_EQ(server->notifications()[1].replacesId, 7u);
    EXPECT_EQ(server->capabilityQueries(), 1) << "the capabilities are kept";
}

TEST_F(NotificationsTest, WhileActiveOnlyABannerIsSent) {
    active = true;
    delegate->presentation = 2;
    center->add(request());
    // The condition is never true, so this just spends the 300 ms in which an unwanted Notify
    // would show up.
    waitUntil([&] { return false; }, 300ms);
    EXPECT_TRUE(server->notifications().empty());
    delegate->presentation = 18;
    center->add(request());
    ASSERT_TRUE(waitUntil([&] { return server->notifications().size() == 1; }));
    // Both requests were put to the delegate, so the first was held back by its answer and not for
    // want of asking.
    EXPECT_EQ(delegate->asked.size(), 2u);
}

TEST_F(NotificationsTest, RemovalClosesTheNotificationAndForgetsIt) {
    center->add(request());
    ASSERT_TRUE(waitUntil([&] { return center->notificationID("QVRTUpdateAvailable") == 7u; }));
    center->removeDeliveredNotifications({"QVRTUpdateAvailable"});
    // Checked without waiting: the id is dropped on removal, not when the server confirms the
    // close.
    EXPECT_FALSE(center->notificationID("QVRTUpdateAvailable"));
    ASSERT_TRUE(waitUntil([&] { return server->closed().size() == 1; }));
    EXPECT_EQ(server->closed()[0], 7u);
    // Nothing is delivered under this identifier any more, so no second CloseNotification may go
    // out. The count is checked after the next Notify, by which time one would have arrived.
    center->removeDeliveredNotifications({"QVRTUpdateAvailable"});
    center->add(request());
    ASSERT_TRUE(waitUntil([&] { return server->notifications().size() == 2; }));
    EXPECT_EQ(server->notifications()[1].replacesId, 0u);
    EXPECT_EQ(server->closed().size(), 1u);
}

TEST_F(NotificationsTest, ADismissedNotificationIsForgotten) {
    center->add(request());
    ASSERT_TRUE(waitUntil([&] { return center->notificationID("QVRTUpdateAvailable") == 7u; }));
    server->dismiss(7);
    ASSERT_TRUE(waitUntil([&] { return !center->notificationID("QVRTUpdateAvailable"); }));
    // With the id forgotten there is nothing to close, so the server must not hear of this
    // removal.
    center->removeDeliveredNotifications({"QVRTUpdateAvailable"});
    waitUntil([&] { return false; }, 200ms);
    EXPECT_TRUE(server->closed().empty());
}

TEST_F(NotificationsTest, AClickIsTheDefaultAction) {
    center->add(request());
    ASSERT_TRUE(waitUntil([&] { return center->notificationID("QVRTUpdateAvailable") == 7u; }));
    server->invoke(7);
    ASSERT_TRUE(waitUntil([&] { return delegate->responses.size() == 1; }));
    EXPECT_EQ(delegate->responses[0],
              std::make_pair(std::string("QVRTUpdateAvailable"), std::string("default")));
    // The server never gave out 99, so the center has no request to match it with.
    server->invoke(99);
    waitUntil([&] { return false; }, 200ms);
    EXPECT_EQ(delegate->responses.size(), 1u) << "an unknown id is no response";
}

TEST_F(NotificationsTest, AForgedActionFromAnotherClientIsIgnored) {
    center->add(request());
    ASSERT_TRUE(waitUntil([&] { return center->notificationID("QVRTUpdateAvailable") == 7u; }));
    auto forgerName = uniqueName("forger");
    {
        // The inner block drops this handle before disconnectFromBus, because a connection stays
        // open while a QDBusConnection still refers to it.
        auto forger =
            QDBusConnection::connectToBus(QString::fromStdString(bus.address()), forgerName);
        // Path, interface, member and id match a real click; the sender is the one difference.
        auto signal = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                 "org.freedesktop.Notifications", "ActionInvoked");
        signal << std::uint32_t(7) << QString("default");
        ASSERT_TRUE(forger.send(signal));
        waitUntil([&] { return false; }, 300ms);
    }
    QDBusConnection::disconnectFromBus(forgerName);
    EXPECT_TRUE(delegate->responses.empty());
    // A real click still gets through, so the silence before it was not a broken delivery.
    server->invoke(7);
    EXPECT_TRUE(waitUntil([&] { return delegate->responses.size() == 1; }));
}

TEST_F(NoServerTest, WithoutAServerNothingIsDeliveredOrAnswered) {
    center->add(request());
    center->removeDeliveredNotifications({"QVRTUpdateAvailable"});
    // Neither call above may fail or wait for a service that nobody owns, and no response may be
    // made up for them.
    waitUntil([&] { return false; }, 300ms);
    EXPECT_TRUE(delegate->responses.empty());
}

} // namespace
