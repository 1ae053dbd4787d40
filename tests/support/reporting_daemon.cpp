/*
 * Starts a server with the write end of a pipe as its reporting descriptor and reads one line from
 * the other end. The process id and the line travel in a ReportingDaemon, which the caller later
 * hands to stopReportingDaemon to end and reap the process.
 */
#include "support/reporting_daemon.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

ReportingDaemon startReportingDaemon(std::vector<std::string> arguments, const std::string& hint) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    for (auto& argument : arguments)
        if (auto at = argument.find("{fd}"); at != std::string::npos)
            argument.replace(at, 4, std::to_string(fds[1]));
    // Holds pointers into the argument strings, so the replacements above must be finished first.
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    ReportingDaemon daemon;
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t parent = getpid();
    daemon.pid = fork();
    if (daemon.pid == 0) {
        // The server ends with the test program, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(1);
        close(fds[0]);
        dup2(null, 2);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(null);
    // With the parent's copy closed, the read below meets end of file when the child dies without
    // reporting.
    close(fds[1]);
    if (daemon.pid < 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + arguments[0] + " (" + hint + ")");
    }
    pollfd pfd{fds[0], POLLIN, 0};
    // The 20 seconds apply to each byte, not to the whole line.
    while (poll(&pfd, 1, 20000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        daemon.line.push_back(c);
    }
    close(fds[0]);
    if (daemon.line.empty()) {
        kill(daemon.pid, SIGTERM);
        int status = 0;
        waitpid(daemon.pid, &status, 0);
        daemon.pid = -1;
        // The child exits with 127 when execvp fails, which tells a program that could not be run
        // from one that stayed silent.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
            throw std::runtime_error("cannot start " + arguments[0] + " (" + hint + ")");
        throw std::runtime_error(arguments[0] + " reported nothing");
    }
    return daemon;
}

void stopReportingDaemon(ReportingDaemon& daemon) {
    if (daemon.pid > 0) {
        kill(daemon.pid, SIGTERM);
        int status;
        waitpid(daemon.pid, &status, 0);
        daemon.pid = -1;
    }
}
