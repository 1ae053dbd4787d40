/*
 * Opens real windows in a helper process, changes them with xdotool and checks what
 * ApplicationWindows reports and does. The window manager acts in its own time, so expected states
 * are awaited with pumpEventsUntil instead of being read once. The helper prints the X id of its
 * windows, and the fixture keeps the ids by title for the command-line tools. The current desktop
 * outlives a single test, so the tests that open windows start by selecting desktop 0.
 */
#include <gtest/gtest.h>

#include "platform/desktop/accessibility.h"
#include "support/helper_process.h"
#include "support/test_data.h"
#include "support/x11_test.h"
#include "support/x_server.h"
#include "system/application_windows.h"

using bridges::ApplicationWindows;

namespace {

// Windows of a helper process under Openbox, read through EWMH (no accessibility bus here).
class ApplicationWindowsX11Test : public ::testing::Test {
protected:
    // A real window manager keeps the client list and carries out the requests.
    void SetUp() override { REVELA_NEEDS_USER_DESKTOP(); }

    // Starts the helper with one window for each title, collects their ids from its output and
    // then waits until the listing has them all. A printed id alone is not enough, because the
    // window manager may not have added the window to its list yet.
    void open(const std::vector<std::string>& titles) {
        std::vector<std::string> argv{"/usr/bin/python3",
                                      testDataPath("support/tools/gtk_windows.py")};
        argv.insert(argv.end(), titles.begin(), titles.end());
        helper_ = std::make_unique<HelperProcess>(
            argv, std::map<std::string, std::string>{{"NO_AT_BRIDGE", "1"},
                                                     {"GSETTINGS_BACKEND", "memory"}});
        pid_ = helper_->pid();
        for (auto& title : titles) {
            // The space after the title ends the match, so waiting for "First" does not accept a
            // line about "First2".
            auto line = helper_->waitFor("window " + title + " ");
            ASSERT_TRUE(line);
            // The id follows the last space, so a title may contain spaces itself: "window My
            // Notes 4194307" gives "4194307".
            xids_[title] = line->substr(line->rfind(' ') + 1);
        }
        ASSERT_TRUE(pumpEventsUntil([&] { return listWindows().size() == titles.size(); }));
    }
    std::vector<ApplicationWindows::Window> listWindows() {
        return ApplicationWindows::listWindows(pid_);
    }
    // Takes a new listing on each call, so the result is a copy of the state at that moment and
    // does not follow later changes.
    std::optional<ApplicationWindows::Window> window(const std::string& title) {
        for (auto& window : listWindows())
            if (window.title == title)
                return window;
        return std::nullopt;
    }
    // False also stands for a window that is not in the listing, so only a true result proves that
    // the window was found.
    bool minimized(const std::string& title) {
        auto found = window(title);
        return found && found->isMinimized;
    }
    static std::string root(const std::string& property) {
        return captureX11Command("xprop -root " + property);
    }
    static long currentDesktop() {
        auto text = root("_NET_CURRENT_DESKTOP");
        // xprop prints the value after an equals sign, as in "_NET_CURRENT_DESKTOP(CARDINAL) = 1";
        // stol skips the space and stops at the line's end.
        return std::stol(text.substr(text.find('=') + 1));
    }
    std::string xid(const std::string& title) { return xids_[title]; }

    std::unique_ptr<HelperProcess> helper_;
    pid_t pid_ = 0;
    std::map<std::string, std::string> xids_;
};

TEST_F(ApplicationWindowsX11Test, TheWindowsOfAProcessWithTheirMinimisedStates) {
    ASSERT_EQ(runX11Command("xdotool set_desktop 0"), 0);
    open({"First", "Second", "Elsewhere"});
    auto windows = listWindows();
    EXPECT_EQ(windows.size(), 3u);
    for (auto& w : windows) {
        EXPECT_FALSE(w.isMinimized) << w.title;
        EXPECT_EQ(w.action.kind, ApplicationWindows::Window::Action::Kind::window);
        EXPECT_TRUE(w.tabs.empty());
    }
    ASSERT_EQ(runX11Command("xdotool windowminimize --sync " + xid("Second")), 0);
    EXPECT_TRUE(pumpEventsUntil([&] { return minimized("Second"); }));
    // A window on another desktop is not minimised, although Openbox marks it iconic.
    ASSERT_EQ(runX11Command("xdotool set_desktop_for_window " + xid("Elsewhere") + " 1"), 0);
    EXPECT_TRUE(pumpEventsUntil([&] {
        return captureX11Command("xprop -id " + xid("Elsewhere") + " _NET_WM_DESKTOP")
                   .find("= 1") != std::string::npos;
    }));
    // That something does not happen cannot be awaited, so late events get 200 ms to arrive before
    // the states are checked.
    pumpEventsFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(minimized("Elsewhere"));
    EXPECT_FALSE(minimized("First"));
    EXPECT_TRUE(minimized("Second"));
    // The process's windows only, and only while it runs.
    helper_.reset();
    EXPECT_TRUE(pumpEventsUntil([&] { return listWindows().empty(); }));
}

TEST_F(ApplicationWindowsX11Test, AMinimisedWindowOnAnotherDesktopComesForward) {
    ASSERT_EQ(runX11Command("xdotool set_desktop 0"), 0);
    open({"Here", "Away"});
    ASSERT_EQ(runX11Command("xdotool windowminimize --sync " + xid("Away")), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return minimized("Away"); }));
    // The window is minimised first and moved afterwards, so that it is both at once: really
    // minimised and on a desktop that is not shown.
    ASSERT_EQ(runX11Command("xdotool set_desktop_for_window " + xid("Away") + " 1"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] {
        return captureX11Command("xprop -id " + xid("Away") + " _NET_WM_DESKTOP").find("= 1") !=
               std::string::npos;
    }));
    ASSERT_TRUE(minimized("Away")) << captureX11Command("xprop -id " + xid("Away") +
                                                        " _NET_WM_STATE WM_STATE _NET_WM_DESKTOP");
    // The optional can be dereferenced because the assertion above holds only for a listed window.
    // The copy keeps the state from before the window comes forward.
    auto away = *window("Away");
    ApplicationWindows::bringForward(away.isMinimized, away.action);
    char hex[32];
    // The helper's id is decimal while xprop prints hexadecimal, so 4194307 has to become 0x400003
    // before the two can be compared.
    std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(xid("Away")));
    EXPECT_TRUE(pumpEventsUntil([&] {
        // Comparing up to the line break ties the match to the end of the output, so a longer id
        // that merely begins with the same digits does not pass.
        return root("_NET_ACTIVE_WINDOW").ends_with(std::string(hex) + "\n");
    })) << root("_NET_ACTIVE_WINDOW")
        << " " << hex;
    EXPECT_EQ(currentDesktop(), 1);
    EXPECT_TRUE(pumpEventsUntil([&] { return !minimized("Away"); }));
    // IsViewable means that the window and its ancestors are mapped, which confirms the result
    // without going through the listing under test.
    EXPECT_NE(captureX11Command("xwininfo -id " + xid("Away")).find("IsViewable"),
              std::string::npos);
    // Goes back to the first desktop, because bringing the window forward switched to the second.
    ASSERT_EQ(runX11Command("xdotool set_desktop 0"), 0);
}

TEST_F(ApplicationWindowsX11Test, TheDesktopsWindowListIsWhatTrustMeans) {
    // No helper window is opened first, so the answer has to come from the running desktop alone.
    EXPECT_TRUE(platform::accessibility().isProcessTrusted());
}

} // namespace
