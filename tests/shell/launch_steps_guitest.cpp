/*
 * Launches a separate client process against this test process and checks what passes between them
 * over a private session bus. The fixture claims the instance name and serves requests. Each
 * launch then starts the client on the same bus and waits while this process answers, so exit
 * status and standard error show whether the request was handed over, refused or not passed on.
 * The items folder inside the temporary directory shows whether the service acted.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <gtest/gtest.h>

#include "platform/desktop/application_launcher.h"
#include "platform/desktop/services.h"
#include "platform/linux/dbus_single_instance.h"
#include "platform/main_queue.h"
#include "support/private_bus.h"
#include "support/qt_wait.h"
#include "support/temp_dir.h"
#include "system/add_to_items_service.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitStatus = -1;
    std::string errors;
};

// The running copy is this test program on a private session bus; later launches are the
// launch_client tool, another process on the same bus.
class TwoLaunches : public ::testing::Test {
protected:
    TwoLaunches()
        : instance("com.quellwright.PomodeckRevela", platform::mainQueue(), [this] {
              return QDBusConnection::connectToBus(QString::fromStdString(bus.address()),
                                                   "running-copy");
          }) {
        // The service is shared by the whole process, so its folder is pointed into this test's
        // temporary directory before a request can arrive.
        auto& service = bridges::AddToItemsService::shared();
        service.itemsFolderURL = [this] {
            return platform::Url::fileURLWithPath(items().string(), true);
        };
        platform::services().setServicesProvider(service.provider());
        // Serving is set up before the claim, so a request that comes in as soon as this copy is
        // first finds its handler.
        platform::serveSingleInstanceRequests(instance);
        EXPECT_EQ(instance.claim([] {}), platform::SingleInstance::Claim::first);
    }
    // Undoes the process-wide state while the bus member still exists. The connection name must
    // match the one given to connectToBus.
    ~TwoLaunches() override {
        instance.release();
        platform::services().setServicesProvider(nullptr);
        QDBusConnection::disconnectFromBus("running-copy");
    }

    fs::path items() const { return dir.path() / "Items"; }

    Outcome launch(const QStringList& arguments, bool newInstance = false) {
        QProcess process;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromStdString(bus.address()));
        environment.insert("XDG_CONFIG_HOME",
                           QString::fromStdString((dir.path() / "config").string()));
        // The marker could be inherited from the environment of the test run and would then change
        // every launch, so it is removed before being set on request.
        environment.remove(QString::fromUtf8(platform::newInstanceEnvironmentVariable.data()));
        if (newInstance)
            environment.insert(QString::fromUtf8(platform::newInstanceEnvironmentVariable.data()),
                               "1");
        process.setProcessEnvironment(environment);
        process.start(REVELA_LAUNCH_CLIENT, arguments);
        // This program serves the request while the other waits for the answer.
        bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; },
                               std::chrono::seconds(20));
        EXPECT_TRUE(ended);
        if (!ended)
            process.kill();
        // A crash becomes -1, which no test expects, so it can't pass for a real exit code.
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardError().toStdString()};
    }

    // Members are built in this order and destroyed in reverse, so the bus outlives the instance
    // that connects to it.
    PrivateBus bus;
    TempDir dir;
    platform::linux_desktop::DBusSingleInstance instance;
};

TEST_F(TwoLaunches, AddToItemsWritesTheAliasInTheRunningCopy) {
    auto file = dir.write("Notes.txt", "notes");
    auto outcome = launch({"--add-to-items", QString::fromStdString(file.string())});
    EXPECT_EQ(outcome.exitStatus, 0) << outcome.errors;
    EXPECT_TRUE(waitUntil([&] { return fs::exists(items() / "Notes.txt"); }));
}

TEST_F(TwoLaunches, NoFileURLsIsTheErrorOnStandardErrorAndExitOne) {
    auto outcome = launch({"--add-to-items"});
    EXPECT_EQ(outcome.exitStatus, 1);
    EXPECT_NE(outcome.errors.find("No files or folders were sent to Pomodeck Revela.\n"),
              std::string::npos)
        << outcome.errors;
    EXPECT_FALSE(fs::exists(items()));
}

TEST_F(TwoLaunches, TheNewInstanceMarkerSkipsTheHandOver) {
    auto file = dir.write("Notes.txt", "notes");
    auto outcome = launch({"--add-to-items", QString::fromStdString(file.string())}, true);
    EXPECT_EQ(outcome.exitStatus, 2) << outcome.errors;
    // The condition never holds, so this keeps waiting for 300 ms and gives a stray request time
    // to show up.
    waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(fs::exists(items())) << "nothing reached the running copy";
}

TEST_F(TwoLaunches, AReleasedClaimLetsTheNextLaunchRunAsTheInstance) {
    // The destructor releases again, so release has to bear a second call.
    instance.release();
    auto outcome = launch({"--add-to-items", QString::fromStdString(dir.write("a", "").string())});
    EXPECT_EQ(outcome.exitStatus, 2) << outcome.errors;
    EXPECT_FALSE(fs::exists(items()));
}

} // namespace
