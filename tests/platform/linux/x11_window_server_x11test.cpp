#include <gmock/gmock.h>

#include "platform/desktop/window_server.h"
#include "platform/linux/x11_display.h"
#include "platform/linux/x11_window_server.h"
#include "support/x11_test.h"
#include "support/x_client.h"

using namespace std::chrono_literals;
using platform::PlistValue;
using platform::linux_desktop::X11WindowServer;
using testing::HasSubstr;

namespace {

platform::WindowServer& server() {
    return platform::windowServer();
}

// What "CGSCopySpaces" answers: the Spaces now shown, or none.
std::optional<PlistValue> shownSpaces() {
    return std::get<platform::CopySpacesFunction>(server().lookupSymbol("CGSCopySpaces"))(1,
                                                                                          0x10007);
}

// What "CGSCopySpacesForWindows" answers for the first menu bar.
std::optional<PlistValue> spacesOfTheFirstMenuBar() {
    auto list = server().copyWindowInfo(platform::window_list_option::all, 0);
    if (!list || !list->asArray() || list->asArray()->empty())
        return std::nullopt;
    auto* number = list->asArray()->front().find(platform::window_info::number);
    auto copy = std::get<platform::CopySpacesForWindowsFunction>(
        server().lookupSymbol("CGSCopySpacesForWindows"));
    return copy(1, 7, PlistValue::array({*number}));
}

std::size_t count(const std::optional<PlistValue>& answer) {
    return answer && answer->asArray() ? answer->asArray()->size() : 0;
}

} // namespace

// Any client may set the root's properties; a count of a million desktops made every rescan
// list a million Spaces.
TEST(X11WindowServer, TheDesktopCountOfAnotherClientIsBounded) {
    // tint2 would build a task list for every desktop claimed.
    REVELA_NEEDS_BARE_SERVER();
    XClient x;
    RootPropertyChanges root(x);
    testing::internal::CaptureStderr();
    root.set("_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL, {1000000});
    root.set("_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {3});
    bool read = pumpEventsUntil([] { return count(spacesOfTheFirstMenuBar()) > 4; });
    auto logged = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(read);
    // The first menu bar is the bar of the bare screen, on every desktop.
    EXPECT_EQ(count(spacesOfTheFirstMenuBar()), X11WindowServer::maximumDesktops);
    EXPECT_EQ(shownSpaces(), PlistValue::array({PlistValue::integer(4)}));
    EXPECT_THAT(logged, HasSubstr("X11: _NET_NUMBER_OF_DESKTOPS is 1000000; only the first 1024"));
}

// Without a count of desktops, a current desktop says nothing about Spaces; with it, every
// check of the overlay found its Spaces uncovered and rescanned once a second.
TEST(X11WindowServer, ACurrentDesktopWithoutACountIsNoSpaceInformation) {
    XClient x;
    RootPropertyChanges root(x);
    root.set("_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL, {2});
    root.set("_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {1});
    ASSERT_TRUE(pumpEventsUntil([] { return shownSpaces().has_value(); }));

    struct Case {
        const char* name;
        std::optional<std::uint32_t> desktops, current;
    };
    for (auto [name, desktops, current] :
         {Case{"no count", std::nullopt, 1}, Case{"current beyond the count", 2, 5},
          Case{"no current desktop", 2, std::nullopt}}) {
        SCOPED_TRACE(name);
        if (desktops)
            root.set("_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL, {*desktops});
        else
            root.remove("_NET_NUMBER_OF_DESKTOPS");
        if (current)
            root.set("_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {*current});
        else
            root.remove("_NET_CURRENT_DESKTOP");
        EXPECT_TRUE(pumpEventsUntil([] { return !shownSpaces(); }));
        EXPECT_EQ(spacesOfTheFirstMenuBar(), std::nullopt);
        root.set("_NET_NUMBER_OF_DESKTOPS", XCB_ATOM_CARDINAL, {2});
        root.set("_NET_CURRENT_DESKTOP", XCB_ATOM_CARDINAL, {1});
        ASSERT_TRUE(pumpEventsUntil([] { return shownSpaces().has_value(); }));
    }
}

// Window properties are read up to 1,024 items; the rest is not dropped silently.
TEST(X11WindowServer, APropertyLongerThanItIsReadIsLogged) {
    XClient x;
    auto window = x.createWindow(0, 0, 10, 10, true);
    std::vector<std::uint32_t> types(1500, x.atom("_NET_WM_WINDOW_TYPE_NORMAL"));
    x.setCardinals(window, "_NET_WM_WINDOW_TYPE", XCB_ATOM_ATOM, types);
    testing::internal::CaptureStderr();
    x.map(window); // the window server looks at every window mapped on the root
    pumpEventsFor(300ms);
    auto logged = testing::internal::GetCapturedStderr();
    x.destroyWindow(window);
    EXPECT_THAT(logged, HasSubstr("X11: the property _NET_WM_WINDOW_TYPE of window 0x"));
    EXPECT_THAT(logged, HasSubstr("holds more than 1024 items; only the first 1024 are read"));
}
