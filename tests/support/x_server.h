#pragma once

#include <string>

#include "support/reporting_daemon.h"

// A private X server for the x11 tests: TigerVNC's Xvnc on a display it picks itself, with no
// network port (no RFB port, no TCP listener). It applies keymap changes and RandR monitors.
class XServer {
public:
    XServer(int width = 1280, int height = 800);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N", ready for clients.
    const std::string& display() const { return display_; }

private:
    ReportingDaemon daemon_;
    std::string display_;
};

// Runs a command line with the private display in DISPLAY; returns its exit status. For test
// drivers such as xdotool, xrandr and setxkbmap only.
int runX11Command(const std::string& commandLine);
// The same, returning what the command printed on standard output.
std::string captureX11Command(const std::string& commandLine);
