#include <gmock/gmock.h>

#include "platform/linux/x11_display.h"
#include "platform/linux/x11_window_system.h"
#include "platform/system.h"
#include "platform/ui/panel.h"
#include "support/x11_test.h"
#include "support/x_client.h"

// Last: Xlib's macros clash with names in the test framework.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace std::chrono_literals;
using platform::linux_desktop::X11Display;
using platform::linux_desktop::X11ErrorTrap;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

X11Display& display() {
    return platform::facility<X11Display>();
}

} // namespace

// Another client may destroy a window of ours at any time; the request that then fails is
// reported by the code that made it, not swallowed by a process-wide handler.
TEST(X11Display, APanelRequestThatTheServerRefusesIsLogged) {
    auto panel = std::make_shared<platform::Panel>(platform::Rect{100, 100, 40, 20}, 0,
                                                   platform::BackingStore::buffered, false);
    panel->orderFrontRegardless();
    pumpEventsFor(100ms);
    auto& peer = dynamic_cast<platform::linux_desktop::X11PanelPeer&>(panel->peer());
    XClient other;
    other.destroyWindow(static_cast<xcb_window_t>(peer.inputWindow()));

    testing::internal::CaptureStderr();
    panel->setFrame({120, 100, 40, 20}, false);
    auto logged = testing::internal::GetCapturedStderr();
    EXPECT_THAT(logged, HasSubstr("X11: moving a panel's input window failed: BadWindow"));
    panel.reset();
}

TEST(X11Display, AQueryAboutAWindowThatIsGoneAnswersNothing) {
    XClient other;
    auto window = other.createWindow(0, 0, 10, 10);
    other.setCardinals(window, "_NET_WM_DESKTOP", XCB_ATOM_CARDINAL, {1});
    auto desktop = display().atom("_NET_WM_DESKTOP");
    EXPECT_EQ(display().cardinals(window, desktop, XA_CARDINAL), std::vector<long>{1});
    EXPECT_TRUE(display().place(window));
    other.destroyWindow(window);
    EXPECT_EQ(display().cardinals(window, desktop, XA_CARDINAL), std::nullopt);
    EXPECT_EQ(display().place(window), std::nullopt);
    EXPECT_FALSE(display().selectInput(window, 0));
}

// A trap catches only its own connection's errors; the rest go on to the traps around it.
TEST(X11Display, AnErrorReachesTheTrapOfItsConnection) {
    XClient other;
    auto window = other.createWindow(0, 0, 10, 10);
    other.destroyWindow(window);
    X11Display second(platform::facility<platform::Log>());
    X11ErrorTrap outer(display());
    {
        X11ErrorTrap inner(second);
        XMapWindow(display().display(), window);
        XSync(display().display(), False);
        EXPECT_FALSE(inner.caught());
    }
    EXPECT_THAT(outer.errors(), ElementsAre(HasSubstr("BadWindow")));
}
