#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace platform {

// Where a child's standard output and standard error go.
enum class ProcessOutput {
    captured,   // each on a pipe of its own
    errorsOnly, // standard output to the null device, standard error on a pipe
    combined,   // one pipe serving as both
};

// Ends a child that runs too long: at the timeout a terminate request to its whole process
// group, then, when it is still alive after the grace period, a kill.
struct ProcessWatchdog {
    std::chrono::steady_clock::duration timeout;
    std::chrono::steady_clock::duration grace = std::chrono::seconds(1);
};

struct ProcessRequest {
    std::string executable;
    std::vector<std::string> arguments;
    ProcessOutput output = ProcessOutput::captured;
    std::optional<ProcessWatchdog> watchdog;
};

struct ProcessResult {
    enum class Ending {
        exited,   // ended on its own with exitStatus
        signaled, // ended by a signal that the watchdog did not send
        timedOut, // the watchdog fired, whatever then ended the child
    };
    Ending ending = Ending::exited;
    int exitStatus = 0; // when the child exited
    int signal = 0;     // the signal that ended the child, 0 when it exited
    std::string output; // standard output, or both streams when combined
    std::string errors; // standard error when it had a pipe of its own
};

// Runs a program with an argument vector (never through a shell), standard input from the null
// device, in a process group of its own, and returns once the child has ended and its pipes are
// drained. Both pipes are read together, so a child filling one never blocks against the other.
// Blocking; call it off the main thread unless the caller bounds it. Fails only when the program
// cannot be started.
std::expected<ProcessResult, Failure> runProcess(const ProcessRequest& request);

// The lines of a program's output, split at line feeds, without the empty ones.
std::vector<std::string_view> outputLines(std::string_view output);

// Whether the path names a regular file that this process may execute.
bool isExecutableFile(const std::string& path);

// The name this process was started under: the last component of its program path.
std::string processName();

} // namespace platform
