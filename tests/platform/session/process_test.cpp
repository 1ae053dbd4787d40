/*
 * Runs small helper programs through the process runner and checks how each run is reported: its
 * ending, exit status, signal and captured streams. Most tests go through run(), which turns a
 * failed launch into a test failure; the launch failure test calls the runner directly to look at
 * the error. The watchdog tests use short limits where it must fire and 60 seconds where it must
 * not.
 */
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "platform/session/process.h"
#include "support/temp_dir.h"
#include "support/test_data.h"

using namespace std::chrono_literals;
using platform::ProcessOutput;
using platform::ProcessRequest;
using platform::ProcessResult;

namespace {

std::string tool(const std::string& name) {
    return testDataPath("platform/session/tools/" + name);
}

ProcessResult run(ProcessRequest request) {
    auto result = platform::runProcess(request);
    // The message is evaluated only when the check fails, so error() is not touched on a
    // successful launch. The default result below then lets the calling test carry on to its own
    // checks.
    EXPECT_TRUE(result.has_value()) << result.error().description;
    return result ? *result : ProcessResult{};
}

// Whether the process has ended: reaped, or a zombie that nobody reaps in this container. Its
// pipes close a moment before it turns into a zombie, so allow it a little while.
bool hasEnded(const std::string& pid) {
    // 500 tries with 10 ms between them give the process about five seconds to end.
    for (int attempt = 0; attempt < 500; ++attempt) {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string text;
        // No readable stat entry means the process is gone and has been reaped.
        if (!std::getline(stat, text))
            return true;
        // The program name stands in parentheses and may itself hold spaces or a ')', so the
        // search runs from the end. In "12 (a) b) Z 1" the last ')' is followed by a space and
        // then the state letter, two places on.
        auto close = text.rfind(')');
        if (close != std::string::npos && close + 2 < text.size() &&
            (text[close + 2] == 'Z' || text[close + 2] == 'X'))
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

} // namespace

TEST(Process, ExitStatusAndBothStreamsAreReported) {
    // 255 is the largest status that fits the eight bits a parent gets from a normal exit.
    for (int status : {0, 1, 3, 255}) {
        auto result = run({tool("exit-with"), {std::to_string(status)}});
        EXPECT_EQ(result.ending, ProcessResult::Ending::exited);
        EXPECT_EQ(result.exitStatus, status);
        EXPECT_EQ(result.signal, 0);
        EXPECT_EQ(result.output, "out\n");
        EXPECT_EQ(result.errors, "err\n");
    }
}

TEST(Process, ArgumentsReachTheProgramUntouchedByAnyShell) {
    // Each argument would change under a shell: substitution, a glob, word splitting, a dropped
    // empty word, and separators. The tool prints one per line, so the empty one must show up as a
    // blank line.
    std::vector<std::string> arguments{"$(touch /tmp/revela-never)", "*", "two words", "", "a;b|c"};
    auto result = run({tool("echo-args"), arguments});
    EXPECT_EQ(result.output, "$(touch /tmp/revela-never)\n*\ntwo words\n\na;b|c\n");
}

TEST(Process, StandardInputIsTheNullDeviceAndDiscardedOutputGoesThere) {
    auto result = run({tool("descriptors"), {}, ProcessOutput::errorsOnly});
    EXPECT_EQ(result.errors, "in=/dev/null out=/dev/null\n");
    EXPECT_EQ(result.output, "");
}

TEST(Process, CombinedOutputKeepsTheOrderOfWrites) {
    auto result = run({tool("interleave"), {}, ProcessOutput::combined});
    EXPECT_EQ(result.output, "a\nb\nc\n");
    EXPECT_EQ(result.errors, "");
}

TEST(Process, BothPipesAreDrainedTogether) {
    // Each stream carries 1 << 20 = 1048576 bytes, far more than a pipe holds by default. A parent
    // that read one pipe to its end before the other would leave the child blocked on the full
    // one, and both would wait forever. Running both orders catches either fixed reading order.
    for (std::string order : {"errors-first", "output-first"}) {
        auto result = run({tool("flood"), {order}});
        EXPECT_EQ(result.exitStatus, 0) << order;
        EXPECT_EQ(result.output, std::string(1 << 20, 'o')) << order;
        EXPECT_EQ(result.errors, std::string(1 << 20, 'e')) << order;
    }
}

TEST(Process, MissingOrUnstartableProgramsAreLaunchFailures) {
    TempDir dir;
    // This file exists and gets its execute bit below, so only the exec itself can fail, on the
    // missing interpreter.
    auto badInterpreter = dir.write("bad-interpreter", "#!/nonexistent/interpreter\n");
    ::chmod(badInterpreter.c_str(), 0755);
    for (std::string path : {dir.path().string() + "/missing", badInterpreter.string()}) {
        auto result = platform::runProcess({path, {}});
        // Must be an assertion, since error() may only be read when there is no value.
        ASSERT_FALSE(result.has_value()) << path;
        EXPECT_EQ(result.error().domain, platform::posixErrorDomain);
    }
}

TEST(Process, ExecutableFileNeedsTheExecuteBitOnARegularFile) {
    TempDir dir;
    auto plain = dir.write("plain", "#!/bin/sh\n");
    auto runnable = dir.write("runnable", "#!/bin/sh\n");
    ::chmod(plain.c_str(), 0644);
    ::chmod(runnable.c_str(), 0755);
    EXPECT_TRUE(platform::isExecutableFile(runnable.string()));
    EXPECT_FALSE(platform::isExecutableFile(plain.string()));
    // Directories carry execute bits too, meaning search permission, so the mode alone cannot
    // decide.
    EXPECT_FALSE(platform::isExecutableFile(dir.path().string()));
    EXPECT_FALSE(platform::isExecutableFile(dir.path().string() + "/missing"));
}

TEST(Process, ASignalFromOutsideIsNotATimeout) {
    // A watchdog is set but far from due, so the ending has to come from how the child died and
    // not from a watchdog being present.
    auto result = run({tool("crash"), {}, ProcessOutput::captured, platform::ProcessWatchdog{60s}});
    EXPECT_EQ(result.ending, ProcessResult::Ending::signaled);
    EXPECT_EQ(result.signal, SIGSEGV);
}

TEST(Process, TheWatchdogEndsAHangingChildWithATerminateRequest) {
    auto result =
        run({tool("hang"), {}, ProcessOutput::captured, platform::ProcessWatchdog{100ms}});
    EXPECT_EQ(result.ending, ProcessResult::Ending::timedOut);
    EXPECT_EQ(result.signal, SIGTERM);
}

TEST(Process, AChildIgnoringTheTerminateRequestIsKilledAfterTheGrace) {
    // The terminate request goes out after 100 ms and is ignored; the kill follows 200 ms later,
    // at about 300 ms. The signal reported is the one that ended the child.
    auto result = run({tool("ignore-term"),
                       {},
                       ProcessOutput::captured,
                       platform::ProcessWatchdog{100ms, 200ms}});
    EXPECT_EQ(result.ending, ProcessResult::Ending::timedOut);
    EXPECT_EQ(result.signal, SIGKILL);
}

TEST(Process, AGrandchildHoldingThePipesIsEndedWithTheGroup) {
    TempDir dir;
    auto pidFile = dir.path() / "grandchild.pid";
    auto result = run({tool("grandchild"),
                       {pidFile.string()},
                       ProcessOutput::captured,
                       platform::ProcessWatchdog{500ms}});
    // The child itself exited at once; the run still timed out, since the pipes stayed open.
    EXPECT_EQ(result.ending, ProcessResult::Ending::timedOut);
    // The child's own status is kept beside the timeout, so a caller must look at the ending
    // before trusting a zero here.
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "started\n");
    std::ifstream in(pidFile);
    std::string pid;
    // Stops the test without a pid, as hasEnded() would then look at a path that names no process.
    ASSERT_TRUE(std::getline(in, pid));
    EXPECT_TRUE(hasEnded(pid)) << pid;
    // The terminate request reached it, not only the kill.
    std::ifstream term(pidFile.string() + ".term");
    std::string said;
    std::getline(term, said);
    // SIGKILL cannot be handled, so a process killed outright would have had no chance to leave
    // this word.
    EXPECT_EQ(said, "terminated");
}

TEST(Process, AWatchdogThatDoesNotFireLeavesTheResultAlone) {
    auto result =
        run({tool("exit-with"), {"2"}, ProcessOutput::captured, platform::ProcessWatchdog{60s}});
    EXPECT_EQ(result.ending, ProcessResult::Ending::exited);
    EXPECT_EQ(result.exitStatus, 2);
}

TEST(Process, OutputLinesDropEmptyOnes) {
    using Lines = std::vector<std::string_view>;
    // Only the newline separates lines. Spaces and carriage returns are content, so " \r\n" yields
    // the line " \r" and is not dropped as empty.
    std::vector<std::pair<std::string, Lines>> table{
        {"", Lines{}},
        {"\n\n", Lines{}},
        {"one", Lines{"one"}},
        {"one\n\ntwo\n", Lines{"one", "two"}},
        {"\nlast", Lines{"last"}},
        {" \r\n", Lines{" \r"}},
    };
    for (auto& [output, lines] : table)
        EXPECT_EQ(platform::outputLines(output), lines) << output;
}
