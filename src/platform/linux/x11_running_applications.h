#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/desktop/desktop_entries.h"
#include "platform/desktop/running_applications.h"
#include "platform/linux/x11_clients.h"

namespace platform::linux_desktop {

class X11Display;

// What the desktop knows of the application that runs as a process with some windows.
struct ProcessApplication {
    std::optional<DesktopEntry> entry;
    std::optional<std::string> name;
};
// The entry by the one matching rule (the windows' classes, then /proc/PID/exe), and the name:
// the entry's, else the first window class, else /proc/PID/comm.
ProcessApplication processApplication(std::int32_t processIdentifier,
                                      std::span<const WindowClass> windows,
                                      const std::vector<DesktopEntry>& entries);

// The program that a process runs (/proc/PID/exe); none when it cannot be read.
std::optional<std::string> processExecutable(std::int32_t processIdentifier);

// The running applications of an X11 desktop: the window manager's client list grouped by
// process (the X server's record of each connection), in the order of their first window;
// windows of other hosts are left out.
class X11RunningApplications : public RunningApplications {
public:
    X11RunningApplications(X11Display& x11, DesktopEntries& entries);
    ~X11RunningApplications() override;

    std::vector<RunningApplication> runningApplications() override;
    bool isProcessRunning(std::int32_t processIdentifier) override;
    // A running instance with a task-list window comes forward; only when none has one is the
    // application launched.
    void openApplication(const Url& url, const OpenConfiguration& configuration) override;
    void activate(const RunningApplication& application, std::uint64_t options) override;

    // How long activation waits for a window that the program asked to come forward just before
    // (the chosen window of a menu) to become the active one.
    static constexpr auto activationDelay = std::chrono::milliseconds(150);

private:
    X11Clients* clients();
    // After activationDelay: unless a window of one of the processes is active, asks the window
    // manager to activate the topmost shown window among them, else the topmost minimised one.
    void raiseSoon(std::vector<std::int32_t> processIdentifiers);

    X11Display& x11_;
    DesktopEntries& entries_;
    std::shared_ptr<X11Clients> clients_;
};

} // namespace platform::linux_desktop
