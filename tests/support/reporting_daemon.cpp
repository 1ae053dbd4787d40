#include "support/reporting_daemon.h"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

ReportingDaemon startReportingDaemon(std::vector<std::string> arguments, const std::string& hint) {
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    for (auto& argument : arguments)
        if (auto at = argument.find("{fd}"); at != std::string::npos)
            argument.replace(at, 4, std::to_string(fds[1]));
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    ReportingDaemon daemon;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    int rc = posix_spawnp(&daemon.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start " + arguments[0] + " (" + hint + ")");
    }
    pollfd pfd{fds[0], POLLIN, 0};
    while (poll(&pfd, 1, 20000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        daemon.line.push_back(c);
    }
    close(fds[0]);
    if (daemon.line.empty()) {
        stopReportingDaemon(daemon);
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
