/*
 * Runs a display server for as long as the object lives and names it in the process's environment.
 * The command helpers start shells that inherit that environment, so the programs they run reach
 * the same display.
 */
#include "support/x_server.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

XServer::XServer(int width, int height) {
    std::string geometry = std::to_string(width) + "x" + std::to_string(height);
    daemon_ = startReportingDaemon({"Xvnc", "-displayfd", "{fd}", "-rfbport", "-1", "-nolisten",
                                    "tcp", "-SecurityTypes", "None", "-geometry", geometry,
                                    "-depth", "24", "-quiet"},
                                   "install tigervnc-standalone-server");
    // The daemon reports the bare display number, so "7" becomes ":7".
    display_ = ":" + daemon_.line;
    // The 1 replaces a DISPLAY that is already set, such as the user's own desktop.
    setenv("DISPLAY", display_.c_str(), 1);
}

XServer::~XServer() {
    stopReportingDaemon(daemon_);
}

int runX11Command(const std::string& commandLine) {
    // system() returns a wait status, not an exit code. A command that exits with 3 gives 3, and
    // one ended by a signal gives -1.
    int status = std::system(commandLine.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string captureX11Command(const std::string& commandLine) {
    std::string out;
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}
