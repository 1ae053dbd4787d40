// The windows submenu of a GTK application whose menu bar holds 20 menus of 30 items, read over
// the accessibility bus on a private Xvnc with Openbox: once without a Window menu, as most
// applications here have it, and once with a Window menu that lists the windows.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/linux/linux_system.h"
#include "support/helper_process.h"
#include "support/reporting_daemon.h"
#include "support/temp_dir.h"
#include "support/test_data.h"
#include "support/user_desktop.h"
#include "support/x_server.h"
#include "system/application_windows.h"

namespace {

const std::vector<std::string> titles{"Report 2024 notes", "Budget"};

struct Application {
    std::unique_ptr<HelperProcess> helper;
    pid_t pid = 0;
};
std::vector<Application> applications;

// Starts the helper and waits until its windows and their tabs have reached the bus.
bool start(const std::string& windowMenu) {
    std::vector<std::string> argv{"/usr/bin/python3", testDataPath("support/tools/gtk_windows.py"),
                                  "--notebook", windowMenu, "--menus", "20:30"};
    argv.insert(argv.end(), titles.begin(), titles.end());
    Application application;
    application.helper = std::make_unique<HelperProcess>(argv);
    application.pid = application.helper->pid();
    for (auto& title : titles)
        if (!application.helper->waitFor("window " + title + " ", std::chrono::seconds(60)))
            return false;
    for (int i = 0; i < 400; ++i) {
        auto windows = bridges::ApplicationWindows::listWindows(application.pid);
        if (windows.size() == titles.size() && windows[0].tabs.size() == 3) {
            applications.push_back(std::move(application));
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return false;
}

void windowsSubmenu(benchmark::State& state) {
    auto pid = applications.at(static_cast<std::size_t>(state.range(0))).pid;
    std::size_t rows = 0;
    int fromMenu = 0;
    for (auto _ : state) {
        auto windows = bridges::ApplicationWindows::listWindows(pid);
        rows = windows.size();
        fromMenu = 0;
        for (auto& window : windows)
            fromMenu += window.action.kind ==
                        bridges::ApplicationWindows::Window::Action::Kind::menuItem;
        benchmark::DoNotOptimize(windows);
    }
    state.counters["windows"] = static_cast<double>(rows);
    state.counters["throughWindowMenu"] = fromMenu;
}
BENCHMARK(windowsSubmenu)
    ->ArgName("windowMenu")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    setenv("REVELA_TEST_DATA", REVELA_SOURCE_DIR "/tests", 0);
    XServer server;
    // A session bus of the benchmark's own, which starts the accessibility bus when asked.
    TempDir runtime;
    auto path = runtime.path().string();
    setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    setenv("HOME", path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (path + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/revela-bench-bus", 1);
    auto bus = startReportingDaemon(
        {"dbus-daemon", "--session", "--nofork", "--print-address={fd}"}, "install dbus-daemon");
    setenv("DBUS_SESSION_BUS_ADDRESS", bus.line.c_str(), 1);
    int status = 1;
    {
        UserDesktop desktop;
        QApplication app(argc, argv);
        platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());
        if (start("--no-window-menu") && start("--plain-window-menu")) {
            benchmark::RunSpecifiedBenchmarks();
            status = 0;
        } else {
            std::fprintf(stderr, "the helper's windows never reached the accessibility bus\n");
        }
        applications.clear();
        platform::System::install(nullptr);
    }
    stopReportingDaemon(bus);
    benchmark::Shutdown();
    return status;
}
