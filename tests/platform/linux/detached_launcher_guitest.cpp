/*
 * Launches a shell script from a fake install tree through DetachedLauncher and checks the order
 * of its effects: the release callback runs before openNewInstance returns, the completion only
 * later from the event loop. The script leaves a file behind that shows how it was started.
 * Failing launches must report a failure through the same completion.
 */
#include <QCoreApplication>
#include <QElapsedTimer>
#include <fstream>
#include <gtest/gtest.h>

#include "platform/linux/detached_launcher.h"
#include "support/qt_wait.h"
#include "support/temp_dir.h"

namespace {

std::string contents(const std::filesystem::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// An install tree whose program writes its arguments, working folder and marker to a file.
struct FakeTree {
    // The script writes to launched.tmp and then renames it, so a test that sees the file
    // "launched" also sees its whole line.
    FakeTree() {
        auto program = dir.write("Tool/bin/pomodeck-revela",
                                 "#!/bin/sh\n"
                                 "echo \"args=$# cwd=$(pwd) marker=$POMODECK_REVELA_NEW_INSTANCE\" "
                                 "> \"$(dirname \"$0\")/../launched.tmp\"\n"
                                 "mv \"$(dirname \"$0\")/../launched.tmp\" "
                                 "\"$(dirname \"$0\")/../launched\"\n");
        std::filesystem::permissions(program, std::filesystem::perms(0755));
    }
    platform::Url url() const {
        return platform::Url::fileURLWithPath((dir.path() / "Tool").string(), true);
    }
    TempDir dir;
};

TEST(DetachedLauncher, StartsTheTreesProgramWithTheMarkerAfterReleasingTheInstance) {
    FakeTree tree;
    std::vector<std::string> events;
    platform::linux_desktop::DetachedLauncher launcher([&] { events.push_back("released"); });
    // The outer optional tells whether the completion has run, the inner one whether it carried a
    // failure. Success is therefore a set outer value holding an empty inner one.
    std::optional<std::optional<platform::Failure>> outcome;
    launcher.openNewInstance(tree.url(), [&](std::optional<platform::Failure> failure) {
        events.push_back("completed");
        outcome = failure;
    });
    EXPECT_EQ(events, std::vector<std::string>{"released"}) << "completes on the main queue";
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    auto launched = tree.dir.path() / "Tool/launched";
    // A successful completion does not mean the script has finished, so its file needs a wait of
    // its own.
    ASSERT_TRUE(waitUntil([&] { return std::filesystem::exists(launched); }));
    EXPECT_EQ(contents(launched),
              "args=0 cwd=" + (tree.dir.path() / "Tool").string() + " marker=1\n");
}

TEST(DetachedLauncher, ATreeWithoutTheProgramFailsAndKeepsTheInstance) {
    TempDir empty;
    bool released = false;
    platform::linux_desktop::DetachedLauncher launcher([&] { released = true; });
    std::optional<std::optional<platform::Failure>> outcome;
    launcher.openNewInstance(platform::Url::fileURLWithPath(empty.path().string(), true),
                             [&](std::optional<platform::Failure> failure) { outcome = failure; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    ASSERT_TRUE(*outcome);
    // The failure has to name the program that was looked for, and the release callback must not
    // have run, since nothing replaces the running instance.
    EXPECT_NE((*outcome)->description.find("bin/pomodeck-revela"), std::string::npos);
    EXPECT_FALSE(released);
}

TEST(DetachedLauncher, AProgramThatCannotBeExecutedFails) {
    FakeTree tree;
    // Executable, but no interpreter runs it.
    tree.dir.write("Tool/bin/pomodeck-revela", "#!/nonexistent/interpreter\n");
    std::optional<std::optional<platform::Failure>> outcome;
    platform::linux_desktop::DetachedLauncher launcher(nullptr);
    launcher.openNewInstance(tree.url(),
                             [&](std::optional<platform::Failure> failure) { outcome = failure; });
    ASSERT_TRUE(waitUntil([&] { return outcome.has_value(); }));
    EXPECT_TRUE(*outcome);
}

} // namespace
