#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "model/key_equivalent.h"
#include "model/menu_item.h"
#include "model/stored_menu.h"
#include "platform/defaults/file_defaults_domain.h"
#include "platform/text/url.h"
#include "support/helper_process.h"
#include "support/private_bus.h"
#include "support/temp_dir.h"
#include "support/user_desktop.h"
#include "support/x11_test.h"
#include "support/x_server.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using model::KeyEquivalentSpec;
using model::MenuItem;
using model::MenuItemKind;
using platform::PlistValue;

namespace {

struct WindowGeometry {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

// The process's windows that are mapped now, with their places on the screen.
std::vector<WindowGeometry> visibleWindows(pid_t pid) {
    std::vector<WindowGeometry> windows;
    std::istringstream ids(
        captureX11Command("xdotool search --onlyvisible --pid " + std::to_string(pid)));
    std::string id;
    while (ids >> id) {
        auto text = captureX11Command("xdotool getwindowgeometry " + id);
        WindowGeometry window{id};
        auto position = text.find("Position: ");
        auto geometry = text.find("Geometry: ");
        if (position == std::string::npos || geometry == std::string::npos)
            continue;
        std::sscanf(text.c_str() + position, "Position: %d,%d", &window.x, &window.y);
        std::sscanf(text.c_str() + geometry, "Geometry: %dx%d", &window.width, &window.height);
        windows.push_back(window);
    }
    return windows;
}

// The program's alerts on the screen: its mapped dialog windows.
std::vector<WindowGeometry> alertWindows(pid_t pid) {
    std::vector<WindowGeometry> alerts;
    for (auto& window : visibleWindows(pid))
        if (captureX11Command("xprop -id " + window.id + " _NET_WM_WINDOW_TYPE").find("DIALOG") !=
            std::string::npos)
            alerts.push_back(window);
    return alerts;
}

// A menu of the program: a tall window of its own.
std::optional<WindowGeometry> shownMenu(pid_t pid) {
    for (auto& window : visibleWindows(pid))
        if (window.height > 60 && window.width > 60)
            return window;
    return std::nullopt;
}

bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(15)) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// The exit status once the child has ended, left to be reaped by its owner (so that no other
// process can take its number meanwhile); -1 for an end by a signal.
std::optional<int> exitStatus(pid_t pid) {
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid != pid)
        return std::nullopt;
    return info.si_code == CLD_EXITED ? info.si_status : -1;
}

std::string shellQuoted(const std::string& text) {
    std::string result = "'";
    for (char c : text)
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
}

} // namespace

// The real program on the private server's desktop (Openbox and tint2, whose panel is the menu
// bar and whose tray holds the status item), with the test's own home, configuration and data
// folders, its own session bus and its own menu. The test file's type opens with a desktop entry
// of the test's that records its arguments.
class ProgramX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        REVELA_NEEDS_USER_DESKTOP();
        notes = home.write("notes.txt", "notes\n");
        report = home.write("Docs/Report-*[ctrl+shift+f5]*.txt", "report\n");
        writeRecorder();
        MenuItem file(MenuItemKind::fsObject);
        file.location =
            model::ItemLocation::forFileURL(platform::Url::fileURLWithPath(notes.string()));
        KeyEquivalentSpec key{KeyEquivalentSpec::Trigger::character("j")};
        key.control = true;
        key.option = true;
        file.keyEquivalent = key;
        MenuItem folder(MenuItemKind::fsObject);
        folder.location = model::ItemLocation::forFileURL(
            platform::Url::fileURLWithPath((home.path() / "Docs").string(), true));
        auto menu = model::stored_menu::encodeMenu({file, folder});
        ASSERT_TRUE(menu);
        platform::FileDefaultsDomain defaults(
            config() / "pomodeck-revela/com.quellwright.PomodeckRevela.plist");
        ASSERT_TRUE(defaults.write(PlistValue::dictionary({
            {"Menu", *menu},
            {"ShowStatusItem", PlistValue::boolean(true)},
            {"ReplaceAppleMenu", PlistValue::boolean(true)},
            {"HotkeyPrescanDepth", PlistValue::integer(1)},
        })));
    }
    void TearDown() override {
        runX11Command("xdotool key Escape");
        program.reset();
    }

    fs::path config() const { return home.path() / ".config"; }
    fs::path record() const { return home.path() / "opened.txt"; }
    std::string recorded() const {
        std::ifstream in(record());
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Text files open with the recorder, which writes its arguments down.
    void writeRecorder() {
        auto script = home.write("recorder.sh", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> " +
                                                    shellQuoted(record().string()) + "\n");
        fs::permissions(script, fs::perms::owner_all);
        home.write(".local/share/applications/revela-recorder.desktop",
                   "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + script.string() +
                       " %F\nMimeType=text/plain;\n");
        home.write(".config/mimeapps.list",
                   "[Default Applications]\ntext/plain=revela-recorder.desktop\n");
    }

    std::map<std::string, std::string> environment() const {
        return {
            {"HOME", home.path().string()},
            {"XDG_CONFIG_HOME", config().string()},
            {"XDG_DATA_HOME", (home.path() / ".local/share").string()},
            {"DBUS_SESSION_BUS_ADDRESS", bus.address()},
            // The program carries none of the test programs' suppressions for the leaks of
            // third-party libraries.
            {"ASAN_OPTIONS", "detect_leaks=0"},
        };
    }

    // Starts the program and waits until its panel lies over the logo box.
    void start() {
        program = std::make_unique<HelperProcess>(std::vector<std::string>{REVELA_PROGRAM},
                                                  environment());
        ASSERT_TRUE(eventually([] {
            return !captureX11Command("xdotool search --onlyvisible --name '^Pomodeck Revela$'")
                        .empty();
        })) << "no overlay panel";
        // The overlay's first sync and the prescan have run.
        std::this_thread::sleep_for(500ms);
    }

    int launchAgain() {
        HelperProcess second({REVELA_PROGRAM}, environment());
        std::optional<int> status;
        EXPECT_TRUE(eventually([&] { return (status = exitStatus(second.pid())).has_value(); }));
        return status.value_or(-2);
    }

    TempDir home;
    PrivateBus bus;
    fs::path notes;
    fs::path report;
    std::unique_ptr<HelperProcess> program;
};

TEST_F(ProgramX11Test, AClickOnTheLogoOpensTheMenuAndReturnOpensTheFile) {
    start();
    int bar = userDesktop()->panelHeight();
    ASSERT_EQ(runX11Command("xdotool mousemove 20 " + std::to_string(bar / 2) + " click 1"), 0);
    std::optional<WindowGeometry> menu;
    ASSERT_TRUE(eventually([&] { return (menu = shownMenu(program->pid())).has_value(); }));
    // At the logo box's left edge, right under the bar.
    EXPECT_EQ(menu->x, 0);
    EXPECT_EQ(menu->y, bar);
    // The menu takes the keyboard once it shows.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(runX11Command("xdotool key Down Return"), 0);
    EXPECT_TRUE(eventually([&] { return recorded().find(notes.string()) != std::string::npos; }))
        << recorded();
    EXPECT_TRUE(eventually([&] { return !shownMenu(program->pid()); }));
}

TEST_F(ProgramX11Test, AnItemHotKeyAndAFileNameHotKeyOpenTheirFiles) {
    start();
    EXPECT_TRUE(eventually([&] {
        runX11Command("xdotool key super+ctrl+alt+j");
        return recorded().find(notes.string()) != std::string::npos;
    })) << recorded();
    // The prescan found the shortcut in the file's name.
    EXPECT_TRUE(eventually([&] {
        runX11Command("xdotool key ctrl+shift+F5");
        return recorded().find(report.string()) != std::string::npos;
    })) << recorded();
}

TEST_F(ProgramX11Test, AClickOnTheTrayIconOpensTheStatusMenu) {
    start();
    std::optional<WindowGeometry> icon;
    int bar = userDesktop()->panelHeight();
    // The tray is at the panel's right end; the overlay is at its left end.
    ASSERT_TRUE(eventually([&] {
        for (auto& window : visibleWindows(program->pid()))
            if (window.y < bar && window.x > 200 && window.width <= bar && window.height <= bar)
                icon = window;
        return icon.has_value();
    })) << "no tray icon";
    ASSERT_EQ(runX11Command("xdotool mousemove " + std::to_string(icon->x + icon->width / 2) + " " +
                            std::to_string(icon->y + icon->height / 2) + " click 1"),
              0);
    std::optional<WindowGeometry> menu;
    ASSERT_TRUE(eventually([&] { return (menu = shownMenu(program->pid())).has_value(); }));
    EXPECT_GE(menu->y, bar - 1);
}

TEST_F(ProgramX11Test, ASecondLaunchOpensTheSettingsOfTheFirstWhoseQuitEndsIt) {
    start();
    EXPECT_EQ(launchAgain(), 0);
    std::string window;
    ASSERT_TRUE(eventually([&] {
        window = captureX11Command(
            "xdotool search --onlyvisible --name '^Pomodeck Revela Settings$' | head -1");
        return !window.empty();
    }));
    // Quit of the window's menu bar: the program ends cleanly, the settings window first.
    window.erase(window.find_last_not_of(" \n") + 1);
    ASSERT_EQ(runX11Command("xdotool windowactivate --sync " + window + " key super+q"), 0);
    std::optional<int> status;
    ASSERT_TRUE(eventually([&] { return (status = exitStatus(program->pid())).has_value(); }));
    EXPECT_EQ(*status, 0);
}

TEST_F(ProgramX11Test, AStatusNotifierWatcherGetsTheItemAndActivateOpensTheMenu) {
    HelperProcess watcher({"/usr/bin/python3", REVELA_WATCHER},
                          {{"DBUS_SESSION_BUS_ADDRESS", bus.address()}});
    ASSERT_TRUE(watcher.waitFor("ready"));
    start();
    auto registered = watcher.waitFor("registered ", std::chrono::seconds(15));
    ASSERT_TRUE(registered);
    auto service = registered->substr(std::string("registered ").size());
    // The call returns once the menu has closed, so it runs beside the test.
    runX11Command(
        "(DBUS_SESSION_BUS_ADDRESS=" + shellQuoted(bus.address()) + " timeout 20 gdbus call " +
        "--session --dest " + shellQuoted(service) +
        " --object-path /StatusNotifierItem --method org.kde.StatusNotifierItem.Activate" +
        " 600 20 >/dev/null 2>&1 &)");
    EXPECT_TRUE(eventually([&] { return shownMenu(program->pid()).has_value(); }));
}

// Any program of the session can send requests. A flood of failing ones must neither stack
// alerts nor keep the program from answering.
TEST_F(ProgramX11Test, ABurstOfFailingRequestsShowsOneAlertAtATimeAndTheProgramKeepsAnswering) {
    start();
    auto connection = QDBusConnection::connectToBus(QString::fromStdString(bus.address()), "burst");
    ASSERT_TRUE(connection.isConnected());
    auto perform = [](const QString& message, const QString& uriList) {
        auto call = QDBusMessage::createMethodCall(
            "com.quellwright.PomodeckRevela", "/com/quellwright/PomodeckRevela",
            "com.quellwright.PomodeckRevela.Services", "Perform");
        call << message << uriList;
        return call;
    };
    QString many;
    for (int n = 0; n < 5000; ++n)
        many += QStringLiteral("file:///nonexistent/many-%1\n").arg(n);
    // In waves, as the bus lets one connection wait for so many answers at a time; the later
    // waves come while an alert is up.
    std::vector<QDBusPendingCall> wave{
        connection.asyncCall(perform("addToPomodeckRevelaItems", many))};
    for (int n = 0; n < 3000; ++n) {
        wave.push_back(connection.asyncCall(perform(
            "addToPomodeckRevelaItems", QStringLiteral("file:///nonexistent/%1\n").arg(n))));
        if (wave.size() < 100 && n < 2999)
            continue;
        for (auto& call : wave) {
            call.waitForFinished();
            ASSERT_FALSE(call.isError()) << n << ": " << call.error().message().toStdString();
        }
        wave.clear();
    }
    // Answered on the program's main thread, after every request of the burst.
    auto ping = connection.call(perform("ping", ""), QDBus::Block, 30000);
    EXPECT_EQ(ping.type(), QDBusMessage::ReplyMessage) << ping.errorMessage().toStdString();
    ASSERT_FALSE(exitStatus(program->pid())) << "the program ended";

    int screenHeight = 0;
    std::sscanf(captureX11Command("xdotool getdisplaygeometry").c_str(), "%*d %d", &screenHeight);
    // Each answer closes one alert; what failed while it was up is in the next one.
    int alertsSeen = 0;
    std::vector<WindowGeometry> shown;
    while (eventually([&] { return !(shown = alertWindows(program->pid())).empty(); }, 3s)) {
        ++alertsSeen;
        ASSERT_LE(alertsSeen, 4) << "the failures were not gathered";
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(alertWindows(program->pid()).size(), 1u) << "one alert at a time";
        EXPECT_LT(shown[0].height, screenHeight);
        ASSERT_EQ(runX11Command("xdotool windowactivate --sync " + shown[0].id + " key Return"), 0);
        EXPECT_TRUE(eventually([&] {
            auto now = alertWindows(program->pid());
            return now.empty() || now[0].id != shown[0].id;
        }));
    }
    EXPECT_GE(alertsSeen, 1);
    EXPECT_FALSE(exitStatus(program->pid())) << "the program ended";
    QDBusConnection::disconnectFromBus("burst");
}
