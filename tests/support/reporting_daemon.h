#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// A server for tests that tells where it can be reached by writing one line to a descriptor it
// is given (Xvnc's display number, dbus-daemon's address).
struct ReportingDaemon {
    pid_t pid = -1;
    std::string line;
};

// Starts the program found on the path, with "{fd}" in any argument replaced by the number of
// the descriptor to report on and its standard error sent to the null device, and waits for its
// line. Throws std::runtime_error with the hint when it cannot be started or reports nothing.
ReportingDaemon startReportingDaemon(std::vector<std::string> arguments, const std::string& hint);
// Asks it to end and reaps it.
void stopReportingDaemon(ReportingDaemon& daemon);
