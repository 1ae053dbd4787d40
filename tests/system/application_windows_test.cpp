/*
 * Checks how an application's windows and tabs are read from a simulated accessibility tree and
 * how a window is brought forward. A test builds the tree of a process with AXTree, calls
 * listWindows and compares the rows. Items of a Window menu decide the rows and their order, and
 * the accessibility windows lend them full titles and tabs; without that menu the windows
 * themselves are listed. ApplicationWindows remembers windows by process between calls, so some
 * tests list once to fill that memory and then change the tree. The last test opens the
 * Accessibility settings page instead.
 */
#include <gtest/gtest.h>

#include "platform/sim/sim_pane_lookup.h"
#include "platform/sim/sim_running_applications.h"
#include "platform/sim/sim_workspace.h"
#include "support/sim_test.h"
#include "system/application_windows.h"
#include "system/ax_tree.h"

using bridges::ApplicationWindows;
using platform::isSameElement;
using Kind = ApplicationWindows::Window::Action::Kind;
using Request = platform::sim::SimAccessibility::Request;

namespace {

constexpr std::int32_t pid = 42;

class ApplicationWindowsTest : public SimTest {
protected:
    ApplicationWindowsTest() {
        // A listing forgets the windows of processes that no longer run, so the simulated process
        // has to count as running.
        sim().get<platform::sim::SimRunningApplications>().otherProcesses = {pid};
    }
    platform::sim::SimAccessibility& ax() { return sim().get<platform::sim::SimAccessibility>(); }
    // The base class is constructed first, so sim(), and with it ax(), can be used in this
    // initialiser.
    AXTree tree{ax(), pid};

    static std::vector<std::string> titles(const std::vector<ApplicationWindows::Window>& windows) {
        std::vector<std::string> result;
        for (auto& window : windows)
            result.push_back(window.title);
        return result;
    }
    // Marks the current tab with a star, so one comparison covers titles, order and selection: Q1
    // and a current Q2 give "Q1", "Q2*".
    static std::vector<std::string> tabs(const ApplicationWindows::Window& window) {
        std::vector<std::string> result;
        for (auto& tab : window.tabs)
            result.push_back(tab.title + (tab.isCurrent ? "*" : ""));
        return result;
    }
};

TEST_F(ApplicationWindowsTest, AShortenedRowTakesTheWindowsFullTitleAndActsThroughItsItem) {
    auto window = tree.window("Report 2024 notes");
    tree.windows({window});
    // The menu shows a long title with its middle left out. The parts around the ellipsis,
    // "Report" and "notes", fit the two ends of the window's title.
    auto row = tree.item("Report…notes", "makeKeyAndOrderFront:");
    tree.windowMenu({row});
    auto windows = ApplicationWindows::listWindows(pid);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].title, "Report 2024 notes");
    // The title comes from the window, but the action stays with the menu item.
    EXPECT_EQ(windows[0].action.kind, Kind::menuItem);
    EXPECT_TRUE(isSameElement(windows[0].action.element, row));
}

TEST_F(ApplicationWindowsTest, ARowWhoseWindowLeftTheListIsFoundAmongTheRememberedOnes) {
    auto away = tree.window("Budget 2025 final");
    tree.tabBar(away, {{"Q1", false}, {"Q2", true}});
    tree.windows({away});
    // Called for its effect alone: the listing remembers the window together with its place in
    // this process.
    ApplicationWindows::listWindows(pid);
    // The window moves to another desktop: the interface no longer lists it.
    tree.windows({});
    // "Budget…final" fits the remembered window and takes its full title and tabs. "Gone" fits no
    // window, so it stays in the list under its own title and without tabs.
    tree.windowMenu({tree.item("Budget…final", "makeKeyAndOrderFront:"),
                     tree.item("Gone", "makeKeyAndOrderFront:")});
    auto windows = ApplicationWindows::listWindows(pid);
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].title, "Budget 2025 final");
    EXPECT_EQ(tabs(windows[0]), (std::vector<std::string>{"Q1", "Q2*"}));
    EXPECT_EQ(windows[1].title, "Gone");
    EXPECT_TRUE(windows[1].tabs.empty());
}

TEST_F(ApplicationWindowsTest, RowsClaimWindowsInOrderAndUnclaimedWindowsAreDropped) {
    // The two windows share a title, so their tabs are what tells them apart in the result.
    auto first = tree.window("Untitled");
    tree.tabBar(first, {{"a", true}, {"b", false}});
    auto second = tree.window("Untitled");
    tree.tabBar(second, {{"c", true}, {"d", false}});
    // "Unlisted" has no row in the menu, so it must not appear although the interface lists it.
    tree.windows({first, second, tree.window("Unlisted")});
    tree.windowMenu({tree.item("Untitled", "makeKeyAndOrderFront:"),
                     tree.item("Untitled", "makeKeyAndOrderFront:")});
    auto windows = ApplicationWindows::listWindows(pid);
    ASSERT_EQ(windows.size(), 2u);
    // A window taken by one row is not offered to the next; otherwise both rows would show the
    // tabs a and b.
    EXPECT_EQ(tabs(windows[0]), (std::vector<std::string>{"a*", "b"}));
    EXPECT_EQ(tabs(windows[1]), (std::vector<std::string>{"c*", "d"}));
}

TEST_F(ApplicationWindowsTest, WithoutAWindowMenuTheAccessibilityWindowsAreListed) {
    auto main = tree.window("Main");
    auto focused = tree.window("Focused", true);
    auto listed = tree.window("Listed");
    // The last three are left out: a window with an empty title, a sheet, and a window that was
    // given no title.
    tree.windows({listed, main, tree.window(""), tree.element("AXSheet", "Sheet"),
                  tree.element("AXWindow")});
    // Main is both in the list and the main window, and must appear once. Focused is missing from
    // the list and is found only through its attribute, so it comes last.
    tree.ax().set(tree.app(), platform::ax::mainWindowAttribute, main);
    tree.ax().set(tree.app(), platform::ax::focusedWindowAttribute, focused);
    auto windows = ApplicationWindows::listWindows(pid);
    EXPECT_EQ(titles(windows), (std::vector<std::string>{"Listed", "Main", "Focused"}));
    EXPECT_EQ(windows[2].action.kind, Kind::window);
    EXPECT_TRUE(windows[2].isMinimized);
    EXPECT_FALSE(windows[0].isMinimized);
}

TEST_F(ApplicationWindowsTest, TabBarsGiveTitledButtonsAndTheFirstBarDecides) {
    auto window = tree.window("Docs");
    // A group without tabs stands before the bar, so the search has to go on past it.
    auto empty = tree.element("AXGroup");
    auto bar = tree.element("AXTabGroup");
    auto untitled = tree.element("AXRadioButton");
    auto mistyped = tree.element("AXRadioButton", "Mistyped");
    auto named = tree.element("AXRadioButton", "Named");
    // The three buttons share the tab subrole, so only their titles and values make the difference
    // below. The untitled one yields no tab.
    for (auto& button : {untitled, mistyped, named})
        tree.ax().set(button, platform::ax::subroleAttribute, std::string("AXTabButton"));
    // The current tab is known by the integer 1. A boolean true does not count, so this button is
    // read as a tab that is not current.
    tree.ax().set(mistyped, platform::ax::valueAttribute, true);
    tree.ax().set(named, platform::ax::valueAttribute, std::int64_t(1));
    tree.children(bar, {untitled, mistyped, named});
    // A second bar with a valid tab, which must be ignored once the first bar has given tabs.
    auto later = tree.element("AXTabGroup");
    tree.tabBar(later, {{"Never", true}});
    tree.children(window, {empty, bar, later});
    auto read = ApplicationWindows::readTabBarTabs(window);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].title, "Mistyped");
    EXPECT_FALSE(read[0].isCurrent);
    EXPECT_EQ(read[1].title, "Named");
    EXPECT_TRUE(read[1].isCurrent);
    EXPECT_FALSE(read[1].bringsItsWindowForward);
}

TEST_F(ApplicationWindowsTest, BringingForwardUnminimisesBeforeRaisingOrPressesTheItem) {
    auto window = tree.window("Hidden", true);
    ApplicationWindows::bringForward(true, ApplicationWindows::Window::Action::window(window));
    // A reference to the live log, so it has to be cleared before each further step for the counts
    // to hold.
    auto& requests = ax().requests;
    ASSERT_EQ(requests.size(), 2u);
    // The order matters: the window is taken out of the minimised state first and raised after
    // that.
    EXPECT_EQ(requests[0].kind, Request::Kind::setAttribute);
    EXPECT_EQ(requests[0].name, "AXMinimized");
    EXPECT_EQ(requests[0].value, platform::AXValue(false));
    EXPECT_EQ(requests[1].kind, Request::Kind::performAction);
    EXPECT_EQ(requests[1].name, "AXRaise");
    EXPECT_EQ(ax().value(window, platform::ax::minimizedAttribute), platform::AXValue(false));

    requests.clear();
    // With false as the first argument the minimised state is not written, and raising is the only
    // request.
    ApplicationWindows::bringForward(false, ApplicationWindows::Window::Action::window(window));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, "AXRaise");
    requests.clear();
    auto item = tree.item("Hidden");
    // For a menu item the minimised flag changes nothing: pressing the item is the single request.
    ApplicationWindows::bringForward(true, ApplicationWindows::Window::Action::menuItem(item));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, "AXPress");
    EXPECT_TRUE(isSameElement(requests[0].element, item));
}

TEST_F(ApplicationWindowsTest, AnApplicationWhoseRequestsAllFailHasNoWindows) {
    tree.windows({tree.window("One")});
    tree.windowMenu({tree.item("One", "makeKeyAndOrderFront:")});
    // The tree is complete before the requests begin to fail, so the empty result comes from the
    // failures and not from a lack of windows.
    ax().failingProcesses = {pid};
    EXPECT_TRUE(ApplicationWindows::listWindows(pid).empty());
    // The process gets no entry at all, not an empty one.
    EXPECT_FALSE(ApplicationWindows::rememberedWindows().contains(pid));
}

TEST_F(ApplicationWindowsTest, TheRememberedWindowsArePruned) {
    auto kept = tree.window("Kept");
    auto closed = tree.window("Closed");
    tree.windows({kept, closed});
    ApplicationWindows::listWindows(pid);
    EXPECT_EQ(ApplicationWindows::rememberedWindows().at(pid).size(), 2u);
    // A closed window no longer answers; an empty title still does.
    ax().removeElement(closed);
    tree.ax().set(kept, platform::ax::titleAttribute, std::string());
    // With neither window listed any more, only the memory can keep them. The one that was removed
    // is dropped, and the one that still answers, if only with an empty title, stays.
    tree.windows({});
    ApplicationWindows::listWindows(pid);
    ASSERT_EQ(ApplicationWindows::rememberedWindows().at(pid).size(), 1u);
    EXPECT_TRUE(isSameElement(ApplicationWindows::rememberedWindows().at(pid)[0], kept));

    // A process that has quit is dropped at the next listing of any process.
    AXTree other(ax(), 77);
    other.windows({other.window("Other")});
    // The second process must count as running too, or its own entry would not last.
    sim().get<platform::sim::SimRunningApplications>().otherProcesses.insert(77);
    ApplicationWindows::listWindows(77);
    // Process 42 still runs, so listing another process leaves its windows remembered.
    EXPECT_TRUE(ApplicationWindows::rememberedWindows().contains(pid));
    sim().get<platform::sim::SimRunningApplications>().otherProcesses.erase(pid);
    // The end of a process takes effect at a listing, so one more is needed after the erase.
    ApplicationWindows::listWindows(77);
    EXPECT_FALSE(ApplicationWindows::rememberedWindows().contains(pid));
    EXPECT_TRUE(ApplicationWindows::rememberedWindows().contains(77));
}

TEST_F(ApplicationWindowsTest, TheAccessibilityPageOpensOnlyWhereTheDesktopHasIt) {
    // The same text serves as the key of the pane lookup and as the end of the opened address.
    constexpr std::string_view page = "com.apple.preference.security?Privacy_Accessibility";
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        auto& workspace = sim().get<platform::sim::SimWorkspace>();
        auto& panes = sim().get<platform::sim::SimPaneLookup>();
        // Both rounds use the same simulator, so what the first one opened and installed has to be
        // cleared.
        workspace.opened.clear();
        panes.panels.clear();
        if (installed)
            panes.panels.insert(std::string(page));
        bridges::openAccessibilitySettings();
        // Lets queued work finish, so that an empty list means the page was not opened rather than
        // not opened yet.
        sim().runUntilIdle();
        if (!installed) {
            EXPECT_TRUE(workspace.opened.empty());
            continue;
        }
        ASSERT_EQ(workspace.opened.size(), 1u);
        EXPECT_EQ(workspace.opened[0].string(), "x-apple.systempreferences:" + std::string(page));
    }
}

} // namespace
