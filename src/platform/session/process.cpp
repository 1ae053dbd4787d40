/*
 * Runs a child process, collects its output and enforces an optional time limit, with a few small
 * helpers beside it. runProcess makes the pipes it needs, spawns the child in its own process
 * group, then loops on poll until the child has ended and the pipes are closed, or the group has
 * been killed. drain moves pipe data into the result and millisecondsUntil turns deadlines into
 * poll timeouts. The child is reaped only after the loop, because signals to the group rely on its
 * number still being held.
 */
#include "platform/session/process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Owns one descriptor, with -1 for none, and closes it on destruction or replacement. It cannot be
// copied, since two owners would close the same number twice, perhaps after its reuse.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }
    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_ = -1;
};

struct Pipe {
    FileDescriptor read;
    FileDescriptor write;
};

// Close-on-exec, so that a child started at the same time by another thread does not inherit
// the ends and keep them open.
int makePipe(Pipe& pipe) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    // Only the read end is made nonblocking, because drain reads until nothing is left; the
    // child's end keeps blocking writes.
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    return 0;
}

// Ties both destroy calls to scope, so that each return from runProcess frees them.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Reads what is available; returns false at end of file or on an error.
bool drain(int fd, std::string& into) {
    std::array<char, 65536> buffer;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) {
            into.append(buffer.data(), static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of file, while EAGAIN means empty for now with a writer still there.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// Rounds up: with 0.4 ms left it gives 1, where 0 would make the poll loop spin until the
// deadline. The cap keeps the value within int; after an early wake the loop computes the rest
// anew.
int millisecondsUntil(SteadyClock::time_point when, SteadyClock::time_point now) {
    if (when <= now)
        return 0;
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
    return static_cast<int>(std::min<long long>(ms, 1 << 30));
}

} // namespace

// Skips empty lines and keeps a last line without a line feed: "a\n\nb" gives "a" and "b". The
// views point into the caller's text, which must outlive them.
std::vector<std::string_view> outputLines(std::string_view output) {
    std::vector<std::string_view> lines;
    while (!output.empty()) {
        auto end = output.find('\n');
        if (end != 0)
            lines.push_back(output.substr(0, end));
        output = end == std::string_view::npos ? std::string_view() : output.substr(end + 1);
    }
    return lines;
}

std::string processName() {
    return program_invocation_short_name;
}

// Directories can pass the X_OK check too, hence the test for a regular file.
bool isExecutableFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

std::expected<ProcessResult, Failure> runProcess(const ProcessRequest& request) {
    Pipe out, err;
    // A pipe that is not needed stays closed, and the loop below passes over it.
    bool ownErrorPipe = request.output != ProcessOutput::combined;
    bool outputPipe = request.output != ProcessOutput::errorsOnly;
    if (int error = outputPipe ? makePipe(out) : 0)
        return std::unexpected(Failure::posix(error, "Cannot make a pipe"));
    if (int error = ownErrorPipe ? makePipe(err) : 0)
        return std::unexpected(Failure::posix(error, "Cannot make a pipe"));

    SpawnSetup setup;
    // A child that reads its input gets end of file at once and not this process's input.
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    switch (request.output) {
    case ProcessOutput::captured:
        // The copies made by dup2 lack close-on-exec, so they survive into the program while the
        // original ends close.
        posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), 1);
        posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), 2);
        break;
    case ProcessOutput::errorsOnly:
        posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&setup.actions, err.write.get(), 2);
        break;
    case ProcessOutput::combined:
        posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), 1);
        posix_spawn_file_actions_adddup2(&setup.actions, out.write.get(), 2);
        break;
    }
    // A group of its own, so that the watchdog reaches everything the child starts; default
    // signal handling and an empty mask whatever this process (or its Qt threads) set up.
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                    POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);

    // Takes pointers only once all words are in place, since a growing vector would move the
    // strings. The copies give argv the writable characters its type asks for.
    std::vector<std::string> words;
    words.reserve(request.arguments.size() + 1);
    words.push_back(request.executable);
    words.insert(words.end(), request.arguments.begin(), request.arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int spawnError = ::posix_spawn(&pid, request.executable.c_str(), &setup.actions,
                                   &setup.attributes, argv.data(), environ);
    // This process must drop its write ends, or the read ends would never reach end of file.
    out.write.reset();
    err.write.reset();
    if (spawnError != 0)
        return std::unexpected(Failure::posix(spawnError, "Cannot launch " + request.executable));

    // The pidfd tells when the child has ended without reaping it: until we reap it, its zombie
    // keeps the process-group number, so signalling the group cannot reach a stranger.
    // (glibc 2.36 declares pidfd_open without C linkage, so call it directly.)
    FileDescriptor pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

    ProcessResult result;
    struct Stream {
        FileDescriptor* fd;
        std::string* into;
    };
    std::array<Stream, 2> streams{Stream{&out.read, &result.output},
                                  Stream{&err.read, &result.errors}};

    // Without a watchdog both stay empty and the wait has no limit.
    std::optional<SteadyClock::time_point> terminateAt, killAt;
    if (request.watchdog)
        terminateAt = SteadyClock::now() + request.watchdog->timeout;
    bool fired = false, killed = false, ended = false;

    for (;;) {
        bool pipesOpen = out.read.isOpen() || err.read.isOpen();
        // A descendant that still holds a pipe keeps the loop going after the child has ended,
        // until it closes the pipe or the watchdog has killed the group.
        if (ended && (!pipesOpen || killed))
            break;
        auto now = SteadyClock::now();
        // The negative number signals the whole group. With a timeout of 5 s and a grace of 2 s,
        // SIGTERM goes out at 5 s and SIGKILL at 7 s or just after.
        if (terminateAt && !fired && now >= *terminateAt) {
            ::kill(-pid, SIGTERM);
            fired = true;
            killAt = now + request.watchdog->grace;
        }
        if (killAt && !killed && now >= *killAt) {
            ::kill(-pid, SIGKILL);
            killed = true;
            // A holder of the pipes that left the group is not waited for.
            continue;
        }

        std::array<pollfd, 3> fds{};
        // A null owner marks the pidfd's entry.
        std::array<Stream*, 3> owners{};
        nfds_t count = 0;
        for (auto& stream : streams)
            if (stream.fd->isOpen()) {
                owners[count] = &stream;
                fds[count++] = pollfd{stream.fd->get(), POLLIN, 0};
            }
        // The pidfd stays readable once the child has ended, so polling it further would return at
        // once each time.
        bool watchPidfd = !ended && pidfd.isOpen();
        if (watchPidfd)
            fds[count++] = pollfd{pidfd.get(), POLLIN, 0};

        // -1 waits without limit, for when no deadline is pending.
        int wait = -1;
        if (terminateAt && !fired)
            wait = millisecondsUntil(*terminateAt, now);
        else if (killAt && !killed)
            wait = millisecondsUntil(*killAt, now);
        if (!ended && !pidfd.isOpen())
            wait = wait < 0 ? 20 : std::min(wait, 20); // no pidfd: look for the end now and then

        int ready = ::poll(fds.data(), count, wait);
        // An interrupted poll just goes round again, skipping the results below.
        if (ready < 0 && errno != EINTR)
            break;
        for (nfds_t i = 0; ready > 0 && i < count; ++i) {
            if (!fds[i].revents)
                continue;
            if (owners[i]) {
                // A hangup also lands here, so the remaining data is read before the end is
                // closed.
                if (!drain(fds[i].fd, *owners[i]->into))
                    owners[i]->fd->reset();
            } else {
                ended = true;
            }
        }
        if (!ended && !pidfd.isOpen()) {
            // WNOWAIT leaves the zombie in place for waitpid below. With WNOHANG the call also
            // succeeds when nothing has ended, and the zeroed si_pid then tells the two apart.
            siginfo_t info{};
            if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                info.si_pid == pid)
                ended = true;
        }
    }

    int status = 0;
    // Reaps the child; from here on its number may be reused, so no signal may follow.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    else
        result.exitStatus = WEXITSTATUS(status);
    // The watchdog takes precedence: a child that answers SIGTERM by exiting with status 0 still
    // counts as timed out.
    result.ending = fired                 ? ProcessResult::Ending::timedOut
                    : WIFSIGNALED(status) ? ProcessResult::Ending::signaled
                                          : ProcessResult::Ending::exited;
    return result;
}

} // namespace platform
