#include "support/user_desktop.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/test_data.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// xcb hands out replies allocated with malloc, so unique_ptr's usual delete would not match.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Starts a program of the desktop with the throwaway home folder; its output goes to a log there.
pid_t spawnDesktopProgram(std::vector<std::string> arguments, const std::filesystem::path& home) {
    std::vector<std::string> environment;
    // The names include the equals sign, so HOME= does not match a longer name such as HOMEPAGE=.
    // Inherited entries are dropped before the new ones are added, which leaves no duplicate to
    // compete with them.
    auto replaced = [](std::string_view entry) {
        return std::ranges::any_of(std::array{"HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME=",
                                              "XDG_DATA_HOME=", "XDG_STATE_HOME="},
                                   [&](const char* name) { return entry.starts_with(name); });
    };
    for (char** entry = environ; *entry; ++entry)
        if (!replaced(*entry))
            environment.emplace_back(*entry);
    environment.push_back("HOME=" + home.string());
    environment.push_back("XDG_CONFIG_HOME=" + (home / ".config").string());
    environment.push_back("XDG_CACHE_HOME=" + (home / ".cache").string());
    environment.push_back("XDG_DATA_HOME=" + (home / ".local/share").string());
    environment.push_back("XDG_STATE_HOME=" + (home / ".local/state").string());
    // Both arrays point into the strings, so the two vectors must not change from here until the
    // exec. They are built before the fork, which keeps allocation out of the child.
    std::vector<char*> envp, argv;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    auto log = home / (arguments.front() + ".log");
    int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // The desktop ends with the test program, however that ends: a panel whose server went
        // away would spin.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl took effect would send no signal; the changed parent id
        // shows that case.
        if (getppid() != parent)
            _exit(1);
        // The copies made by dup2 do not carry close-on-exec, so they stay open in the program
        // while the originals close.
        dup2(input, 0);
        dup2(output, 1);
        dup2(output, 2);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(input);
    close(output);
    if (pid < 0)
        throw std::runtime_error("cannot start " + arguments.front());
    // A program that is not installed ends at once with 127; the wait for its windows sees it.
    return pid;
}

// Asks the program to end; kills it when it has not ended within 5 seconds.
void stopProgram(pid_t& pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    int status;
    auto end = std::chrono::steady_clock::now() + 5s;
    // Zero means the child still runs. Its process id ends the loop, and so does -1, when there is
    // no such child to wait for.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    // Marks the program as stopped, so a second call returns at once.
    pid = -1;
}

// The first background of tint2rc is the panel's.
const char* const panelColorLine = "background_color = (#[0-9a-fA-F]{6}) 100";

bool exited(pid_t pid) {
    int status;
    // Finding the process ended also reaps it, so a later question about the same id gets -1 from
    // waitpid and answers false.
    return waitpid(pid, &status, WNOHANG) == pid;
}

template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds timeout = 20s) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // Asks once more after the deadline, so a condition that came true during the last sleep
        // still counts.
        if (std::chrono::steady_clock::now() > end)
            return condition();
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

std::string logOf(const std::filesystem::path& home, const char* program) {
    std::ifstream in(home / (std::string(program) + ".log"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

UserDesktop::UserDesktop() {
    if (!std::getenv("REVELA_TEST_DATA"))
        throw std::runtime_error("REVELA_TEST_DATA must name the tests folder (CTest sets it)");
    std::ifstream in(testDataPath("support/tint2rc"));
    if (!in)
        throw std::runtime_error("tests/support/tint2rc is missing");
    std::ostringstream text;
    text << in.rdbuf();
    configuration_ = text.str();
    std::smatch size;
    if (std::regex_search(configuration_, size, std::regex("panel_size = 100% ([0-9]+)")))
        height_ = std::stoi(size[1]);
    std::smatch color;
    if (std::regex_search(configuration_, color, std::regex(panelColorLine)))
        color_ = color[1];

    openbox_ = spawnDesktopProgram({"openbox", "--sm-disable"}, home_.path());
    if (!waitFor([&] { return isWindowManagerRunning() || exited(openbox_); }) ||
        !isWindowManagerRunning()) {
        auto log = logOf(home_.path(), "openbox");
        stopProgram(openbox_);
        throw std::runtime_error("Openbox did not start (is openbox installed?): " + log);
    }
    writeConfiguration();
    try {
        startPanel();
    } catch (...) {
        stopProgram(openbox_);
        throw;
    }
}

UserDesktop::~UserDesktop() {
    stopProgram(compositor_);
    stopProgram(tint2_);
    stopProgram(openbox_);
    // Until the window manager's windows are gone, the next desktop would find it still running.
    waitFor([&] { return !isWindowManagerRunning(); }, 5s);
}

bool UserDesktop::isWindowManagerRunning() {
    auto check = x_.cardinals(x_.root(), "_NET_SUPPORTING_WM_CHECK");
    if (!check || check->empty())
        return false;
    // The root property can outlive a window manager that died. A live one also has the property
    // on the check window, naming that window itself, so a leftover value fails here.
    auto self = x_.cardinals(check->front(), "_NET_SUPPORTING_WM_CHECK");
    auto name = x_.text(check->front(), "_NET_WM_NAME");
    return self && !self->empty() && self->front() == check->front() && name == "Openbox";
}

void UserDesktop::writeConfiguration() {
    auto changed = std::regex_replace(configuration_, std::regex("panel_size = 100% [0-9]+"),
                                      "panel_size = 100% " + std::to_string(height_));
    changed = std::regex_replace(changed, std::regex(panelColorLine),
                                 "background_color = " + color_ + " 100",
                                 std::regex_constants::format_first_only);
    std::ofstream(home_.path() / "tint2rc") << changed;
}

std::optional<xcb_window_t> UserDesktop::findPanel() {
    auto clients = x_.cardinals(x_.root(), "_NET_CLIENT_LIST");
    if (!clients)
        return std::nullopt;
    auto dock = x_.atom("_NET_WM_WINDOW_TYPE_DOCK");
    for (auto client : *clients) {
        auto types = x_.cardinals(client, "_NET_WM_WINDOW_TYPE");
        auto wmClass = x_.text(client, "WM_CLASS");
        auto pid = x_.cardinals(client, "_NET_WM_PID");
        if (!types || std::find(types->begin(), types->end(), dock) == types->end() || !wmClass ||
            !wmClass->starts_with("tint2") || !pid || pid->empty() ||
            static_cast<pid_t>(pid->front()) != tint2_)
            continue;
        auto geometry = windowGeometry(client);
        Reply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            x_.connection(), xcb_get_window_attributes(x_.connection(), client), nullptr));
        if (geometry && geometry->height == height_ && attributes &&
            attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            return client;
    }
    return std::nullopt;
}

void UserDesktop::startPanel() {
    tint2_ =
        spawnDesktopProgram({"tint2", "-c", (home_.path() / "tint2rc").string()}, home_.path());
    panelStartedComposited_ = hasCompositor();
    std::optional<xcb_window_t> found;
    bool ready = waitFor([&] {
        if (exited(tint2_))
            return true;
        found = findPanel();
        return found && hasTray();
    });
    if (!ready || !found) {
        auto log = logOf(home_.path(), "tint2");
        stopProgram(tint2_);
        throw std::runtime_error("tint2's panel did not show (is tint2 installed?): " + log);
    }
    panel_ = *found;
}

void UserDesktop::stopPanel() {
    stopProgram(tint2_);
    // The server drops an ended client's windows and selections when it reads the closed
    // connection: until then the next panel's tray would seem taken.
    if (!waitFor([&] { return !hasTray(); }, 5s))
        throw std::runtime_error("tint2's tray stayed taken after it ended");
    panel_ = 0;
}

void UserDesktop::restartPanel() {
    // A new tint2 rather than SIGUSR1: one that restarts in place keeps its process and its
    // window ids, so nothing tells when it is done, and it takes no signal while it restarts.
    stopPanel();
    startPanel();
}

std::optional<UserDesktop::Geometry> UserDesktop::windowGeometry(xcb_window_t window) {
    auto* c = x_.connection();
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    // Geometry positions are relative to the parent, which for a managed window is its frame.
    // Translating the window's own 0, 0 gives its place on the root.
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, window, x_.root(), 0, 0), nullptr));
    if (!geometry || !origin)
        return std::nullopt;
    return Geometry{origin->dst_x, origin->dst_y, geometry->width, geometry->height};
}

UserDesktop::Geometry UserDesktop::panelGeometry() {
    // All zeros when the window no longer exists.
    return windowGeometry(panel_).value_or(Geometry{});
}

xcb_window_t UserDesktop::panelFrame() {
    return x_.topLevel(panel_);
}

void UserDesktop::setPanelHeight(int height) {
    height_ = height;
    writeConfiguration();
    restartPanel();
}

void UserDesktop::setPanelColor(const std::string& color) {
    color_ = color;
    writeConfiguration();
    restartPanel();
}

bool UserDesktop::hasCompositor() {
    return x_.selectionOwner("_NET_WM_CM_S0") != 0;
}

void UserDesktop::startCompositor() {
    if (compositor_ > 0)
        return;
    // picom with its own defaults (no shadows, no fading) and no configuration of the machine's.
    // xcompmgr lost tint2's panel for good now and then when tint2 replaced it in place.
    compositor_ = spawnDesktopProgram({"picom", "--config", "/dev/null", "--backend", "xrender"},
                                      home_.path());
    if (!waitFor([&] { return hasCompositor() || exited(compositor_); }) || !hasCompositor()) {
        auto log = logOf(home_.path(), "picom");
        stopProgram(compositor_);
        throw std::runtime_error("picom did not start (is picom installed?): " + log);
    }
    // A tint2 that started without a compositor restarts itself when one comes, for its first
    // half minute or so, and its panel is gone meanwhile. One that starts under a compositor
    // does not: the panel is settled once the new one shows.
    if (!panelStartedComposited_)
        restartPanel();
}

void UserDesktop::stopCompositor() {
    stopProgram(compositor_);
    waitFor([&] { return !hasCompositor(); }, 5s);
}

void UserDesktop::raisePanelFrame() {
    // The window manager ignores a restack of its frame from another client; a window that
    // bypasses the window manager is stacked as asked.
    auto frame = panelFrame();
    auto* c = x_.connection();
    std::uint32_t on = 1, off = 0;
    xcb_change_window_attributes(c, frame, XCB_CW_OVERRIDE_REDIRECT, &on);
    x_.raise(frame);
    // Override-redirect is on just for the restack, so the frame goes back to its usual handling.
    xcb_change_window_attributes(c, frame, XCB_CW_OVERRIDE_REDIRECT, &off);
    x_.sync();
}

bool UserDesktop::hasTray() {
    return x_.selectionOwner("_NET_SYSTEM_TRAY_S0") != 0;
}
