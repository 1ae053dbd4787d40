// The running applications of an X11 desktop, as the menu lists them, over 200 windows of 20
// processes on a private Xvnc with Openbox, beside `wmctrl -lp` on the same windows.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "menu/system_list_entries.h"
#include "platform/desktop/running_applications.h"
#include "platform/linux/linux_system.h"
#include "support/helper_process.h"
#include "support/temp_dir.h"
#include "support/test_data.h"
#include "support/user_desktop.h"
#include "support/x_server.h"

namespace {

void runningApplicationEntries(benchmark::State& state) {
    std::size_t rows = 0;
    for (auto _ : state) {
        auto entries = menu::runningApplicationEntries();
        rows = entries.size();
        benchmark::DoNotOptimize(entries);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(runningApplicationEntries)->Unit(benchmark::kMillisecond);

void wmctrl(benchmark::State& state) {
    std::size_t lines = 0;
    for (auto _ : state) {
        auto listing = captureX11Command("wmctrl -lp");
        lines = static_cast<std::size_t>(std::count(listing.begin(), listing.end(), '\n'));
        benchmark::DoNotOptimize(listing);
    }
    state.counters["windows"] = static_cast<double>(lines);
}
BENCHMARK(wmctrl)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The desktop's configuration and the window helper are the tests' own.
    setenv("REVELA_TEST_DATA", REVELA_SOURCE_DIR "/tests", 0);
    XServer server;
    TempDir config;
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/revela-bench-bus", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/revela-bench-bus", 1);
    // A desktop as users have it, before the program, as the x11 tests have it.
    UserDesktop desktop;
    QApplication app(argc, argv);
    platform::System::install(std::make_unique<platform::linux_desktop::LinuxSystem>());

    std::vector<std::unique_ptr<HelperProcess>> helpers;
    for (int p = 0; p < 20; ++p) {
        std::vector<std::string> argv{"/usr/bin/python3",
                                      testDataPath("support/tools/gtk_windows.py")};
        for (int w = 0; w < 10; ++w)
            argv.push_back("Process " + std::to_string(p) + " window " + std::to_string(w));
        helpers.push_back(std::make_unique<HelperProcess>(
            argv, std::map<std::string, std::string>{{"NO_AT_BRIDGE", "1"},
                                                     {"GSETTINGS_BACKEND", "memory"}}));
    }
    for (auto& helper : helpers)
        for (int w = 0; w < 10; ++w)
            if (!helper->waitFor("window ", std::chrono::seconds(60))) {
                std::fprintf(stderr, "a helper opened no window\n");
                platform::System::install(nullptr);
                return 1;
            }
    // Until the window manager lists every window.
    for (int i = 0; i < 200 && menu::runningApplicationEntries().size() < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    std::fprintf(stderr, "%zu applications listed\n", menu::runningApplicationEntries().size());
    benchmark::RunSpecifiedBenchmarks();
    platform::System::install(nullptr);
    benchmark::Shutdown();
    return 0;
}
