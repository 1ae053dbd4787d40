/*
 * Groups the window manager's client list into one application per process, and brings a process's
 * window forward or launches the program when it has none to show. Reads go through one
 * X11Clients, made on first use over the XCB side of the Xlib connection. runningApplications
 * reads the root lists, then the clients' fields, and names each process through
 * processApplication. openApplication searches that list, and both it and activate end in
 * raiseSoon, which reads the windows afresh after a delay.
 */
#include "platform/linux/x11_running_applications.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <map>
#include <signal.h>
#include <unistd.h>

#include "platform/desktop/workspace.h"
#include "platform/linux/x11_display.h"
#include "platform/main_queue.h"
#include "platform/text/text.h"
#include "platform/text/url.h"

namespace platform::linux_desktop {

namespace {

// The kernel cuts comm to 15 bytes, which can split a character, hence the lossy decoding. A
// process that has ended gives none.
std::optional<std::string> processName(std::int32_t processIdentifier) {
    std::ifstream in("/proc/" + std::to_string(processIdentifier) + "/comm");
    std::string name;
    if (!std::getline(in, name) || name.empty())
        return std::nullopt;
    return text::lossyUtf8(name);
}

} // namespace

std::optional<std::string> processExecutable(std::int32_t processIdentifier) {
    char buffer[4096];
    auto link = "/proc/" + std::to_string(processIdentifier) + "/exe";
    // readlink writes no terminating zero, so the string is built from the returned length. It
    // returns -1 for a process that has ended or whose link may not be read.
    auto n = readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
}

ProcessApplication processApplication(std::int32_t processIdentifier,
                                      std::span<const WindowClass> windows,
                                      const std::vector<DesktopEntry>& entries) {
    ProcessApplication application;
    if (auto* entry = matchDesktopEntry(entries, windows, processExecutable(processIdentifier)))
        application.entry = *entry;
    // An entry with an empty name still stays in the result as the match; only the name falls
    // through to the window classes and then to comm.
    if (application.entry && !application.entry->name.empty()) {
        application.name = application.entry->name;
        return application;
    }
    for (auto& window : windows)
        if (!window.className.empty()) {
            application.name = window.className;
            return application;
        }
    application.name = processName(processIdentifier);
    return application;
}

X11RunningApplications::X11RunningApplications(X11Display& x11, DesktopEntries& entries)
    : x11_(x11), entries_(entries) {}

X11RunningApplications::~X11RunningApplications() = default;

// Null without an X server. XGetXCBConnection hands out the connection inside the Xlib display, so
// that display has to stay open as long as clients_ lives.
X11Clients* X11RunningApplications::clients() {
    if (!x11_.display())
        return nullptr;
    if (!clients_)
        clients_ =
            std::make_shared<X11Clients>(XGetXCBConnection(x11_.display()), x11_.screenNumber());
    return clients_.get();
}

std::vector<RunningApplication> X11RunningApplications::runningApplications() {
    if (!clients())
        return {};
    auto root = clients_->readRoot();
    if (!root.clients)
        return {};
    // windowType and windowState feed isTaskListWindow, and machine feeds isThisHost; both tests
    // depend on these fields being asked for here.
    auto clients = clients_->read(*root.clients, X11Clients::process | X11Clients::windowClass |
                                                     X11Clients::machine | X11Clients::windowType |
                                                     X11Clients::windowState);
    struct Process {
        std::int32_t processIdentifier;
        std::vector<WindowClass> classes;
        bool regular = false;
    };
    std::vector<Process> processes;
    // Maps a process to its position in the vector, which keeps the order of first windows.
    // Windows of processes 70, 40, 70 give 70 and then 40, with the classes of both windows under
    // 70.
    std::map<std::int32_t, std::size_t> index;
    for (auto& client : clients) {
        if (!client.processIdentifier || !X11Clients::isThisHost(client.machine))
            continue;
        auto pid = *client.processIdentifier;
        // emplace leaves an existing entry alone, so the size is used only for a new process,
        // where it is the position that push_back fills next.
        auto [it, added] = index.emplace(pid, processes.size());
        if (added)
            processes.push_back({pid, {}, false});
        auto& process = processes[it->second];
        if (client.windowClass)
            process.classes.push_back(*client.windowClass);
        // One task-list window makes the whole process regular; a process with only docks or
        // skip-taskbar windows stays an accessory.
        process.regular = process.regular || isTaskListWindow(client, clients_->atoms());
    }
    if (processes.empty())
        return {};
    auto entries = entries_.entries();
    std::vector<RunningApplication> applications;
    for (auto& process : processes) {
        auto described = processApplication(process.processIdentifier, process.classes, entries);
        RunningApplication application;
        application.activationPolicy =
            process.regular ? ActivationPolicy::regular : ActivationPolicy::accessory;
        application.localizedName = described.name;
        if (described.entry) {
            application.bundleIdentifier = described.entry->identifier();
            // The desktop entry's file stands for the bundle; openApplication finds running
            // instances by comparing this URL.
            application.bundleURL = Url::fileURLWithPath(described.entry->file);
        }
        application.processIdentifier = process.processIdentifier;
        applications.push_back(std::move(application));
    }
    return applications;
}

void X11RunningApplications::openApplication(const Url& url,
                                             const OpenConfiguration& configuration) {
    // Only an instance with a window to show comes forward; one that keeps to a panel or a tray
    // is started again, which shows its window.
    std::vector<std::int32_t> instances;
    for (auto& application : runningApplications())
        if (application.bundleURL == url &&
            application.activationPolicy == ActivationPolicy::regular)
            instances.push_back(application.processIdentifier);
    if (instances.empty()) {
        workspace().openURL(url);
        return;
    }
    // With an instance already showing a window and no activation asked for, nothing happens: no
    // second one is started.
    if (configuration.activates)
        raiseSoon(std::move(instances));
}

void X11RunningApplications::activate(const RunningApplication& application, std::uint64_t) {
    raiseSoon({application.processIdentifier});
}

void X11RunningApplications::raiseSoon(std::vector<std::int32_t> processIdentifiers) {
    if (!clients())
        return;
    // The callback may run after this object is gone, so it captures a weak reference and a copy
    // of the identifiers, but not this.
    std::weak_ptr<X11Clients> weak = clients_;
    mainQueue().postAfter(activationDelay, [weak, processIdentifiers] {
        auto clients = weak.lock();
        if (!clients)
            return;
        auto root = clients->readRoot();
        if (!root.stacking)
            return;
        auto ours = [&](const X11Clients::Client& client) {
            return client.processIdentifier && X11Clients::isThisHost(client.machine) &&
                   std::find(processIdentifiers.begin(), processIdentifiers.end(),
                             *client.processIdentifier) != processIdentifiers.end();
        };
        auto read = clients->read(
            *root.stacking, X11Clients::process | X11Clients::machine | X11Clients::windowType |
                                X11Clients::windowState | X11Clients::iccmState);
        // The whole list is searched for an active window of these processes before any choice is
        // made, so a window already in front keeps its place.
        for (auto& client : read)
            if (root.activeWindow && client.window == *root.activeWindow && ours(client))
                return;
        // Bottom to top: the last shown task-list window is the topmost. With every window
        // minimised, the topmost of those comes back.
        for (bool iconic : {false, true})
            for (auto it = read.rbegin(); it != read.rend(); ++it)
                if (ours(*it) && isTaskListWindow(*it, clients->atoms()) &&
                    (it->iccmState.value_or(1) == 3) == iconic) {
                    // For a stack of A shown, B minimised and C of another process, bottom to top,
                    // the first pass skips C and B and takes A; B would be taken only if A were
                    // minimised too. A window without WM_STATE counts as shown.
                    clients->requestActiveWindow(it->window);
                    clients->flush();
                    return;
                }
    });
}

// Signal 0 delivers nothing and only tests that the process exists; EPERM means that it does but
// belongs to another user. Numbers below 1 are refused first because kill takes them for process
// groups.
bool X11RunningApplications::isProcessRunning(std::int32_t processIdentifier) {
    return processIdentifier > 0 && (kill(processIdentifier, 0) == 0 || errno == EPERM);
}

} // namespace platform::linux_desktop
