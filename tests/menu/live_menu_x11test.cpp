/*
 * Runs real pop-up menus on an X server and steers them with xdotool. Each test sets a filling
 * delegate, schedules a timer callback and then calls popUp, which keeps control while the menu is
 * open; the callback runs meanwhile, holds Alt, reads the rows and clicks one. The rows' actions
 * write to the fixture's vectors, or end a spawned program, and the test checks these effects
 * after popUp returns.
 */
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <gmock/gmock.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
// clang-format on

#include "menu/menu_builder.h"
#include "menu_x11_driving.h"
#include "platform/desktop/workspace.h"
#include "platform/input/event_modifiers.h"
#include "platform/linux/qt_menu_peer.h"
#include "platform/linux/qt_screens.h"
#include "platform/linux/x11_display.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "support/x11_test.h"
#include "support/x_server.h"

// POSIX leaves this declaration to the program; passing it to posix_spawnp gives the child this
// process's DISPLAY.
extern char** environ;

using platform::Menu;
using platform::MenuRow;
using platform::linux_desktop::QtMenuSession;
using platform::linux_desktop::QtMenuSystem;
namespace modifier = platform::event_modifier;

namespace {

// The texts of the open pop-up's top menu.
std::vector<std::string> shownTexts() {
    // Stays empty when no session is open, so callers test for emptiness before they read the
    // first text.
    std::vector<std::string> texts;
    if (auto* session = menus().openSession())
        for (auto* action : session->topMenu()->actions())
            texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return texts;
}

// A delegate that fills the menu as it opens.
class FillingDelegate : public platform::MenuDelegate {
public:
    // Must be set before the menu opens, since calling an empty std::function throws.
    std::function<void(Menu&)> fill;
    int updates = 0;
    void menuNeedsUpdate(Menu& menu) override {
        ++updates;
        fill(menu);
    }
};

// Says on the root window, as a window manager would, which window is active.
void setActiveWindow(unsigned long window) {
    auto& x11 = platform::System::current().get<platform::linux_desktop::X11Display>();
    // Xlib reads property data of format 32 as an array of long, even where long has 64 bits, so
    // the id goes into a long first.
    long value = static_cast<long>(window);
    XChangeProperty(x11.display(), x11.root(), x11.atom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&value), 1);
    // Waits until the server has handled the change, so a query that follows sees the new active
    // window.
    XSync(x11.display(), False);
}

// The point of the screen whose X11 position is given.
platform::Point screenPoint(int x, int y) {
    return platform::linux_desktop::desktop::pointToScreen(x, y);
}

} // namespace

class LiveMenuX11Test : public ::testing::Test {
protected:
    // Alt is held in the X server, not in this process, so a test that stops early would otherwise
    // leave it down for the next one.
    void TearDown() override { runX11Command("xdotool keyup alt"); }

    std::vector<std::string> ran;
    std::vector<std::uint64_t> flags;
    std::shared_ptr<Menu> top = Menu::make("Top");
    std::shared_ptr<FillingDelegate> delegate = std::make_shared<FillingDelegate>();

    std::shared_ptr<MenuRow> action(const std::string& title) {
        return menu::actionItem(title, [this, title] {
            ran.push_back(title);
            auto& event = platform::application().currentEvent();
            // Without a current event 0 is stored, which keeps flags the same length as ran.
            flags.push_back(event ? event->modifierFlags : 0);
        });
    }
};

TEST_F(LiveMenuX11Test, AMenuPopsUpFilledAndAltSwapsItsAlternates) {
    delegate->fill = [this](Menu& menu) {
        // The filler runs again at the second popUp of this test; without the clearing, the rows
        // would pile up.
        menu.removeAllItems();
        auto restart = action("Restart…");
        menu.addItem(restart);
        menu::addAlternate(menu, *restart, action("Restart Now"));
        menu.addItem(action("Plain"));
    };
    top->setDelegate(delegate);
    std::vector<std::string> before, during;
    QPoint corner;
    // Has to be scheduled before popUp, because the lines after popUp run too late to touch the
    // open menu. A failed ASSERT in the lambda leaves only the lambda.
    QTimer::singleShot(200, [&] {
        ASSERT_TRUE(pumpEventsUntil(
            [] { return menus().openSession() && menus().openSession()->topMenu()->isVisible(); }));
        corner = menus().openSession()->topMenu()->geometry().topLeft();
        before = shownTexts();
        ASSERT_EQ(runX11Command("xdotool keydown alt"), 0);
        pumpEventsUntil([] { return !shownTexts().empty() && shownTexts()[0] == "Restart Now"; });
        during = shownTexts();
        ASSERT_TRUE(clickRow("Restart Now"));
    });
    top->popUp(screenPoint(100, 120));
    runX11Command("xdotool keyup alt");
    // A single update shows that Alt swapped the rows without asking the delegate to fill the menu
    // again.
    EXPECT_EQ(delegate->updates, 1);
    EXPECT_EQ(corner, QPoint(100, 120));
    EXPECT_THAT(before, testing::ElementsAre("Restart…", "Plain"));
    EXPECT_THAT(during, testing::ElementsAre("Restart Now", "Plain"));
    EXPECT_THAT(ran, testing::ElementsAre("Restart Now"));
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_TRUE(flags[0] & modifier::option);
    // Released, the row shows again; a click runs its own action.
    QTimer::singleShot(200, [&] {
        ASSERT_TRUE(pumpEventsUntil(
            [] { return menus().openSession() && menus().openSession()->topMenu()->isVisible(); }));
        pumpEventsUntil([] { return !shownTexts().empty() && shownTexts()[0] == "Restart…"; });
        ASSERT_TRUE(clickRow("Restart…"));
    });
    top->popUp(screenPoint(100, 120));
    // The vector still holds the first click, so the second one adds to it.
    EXPECT_THAT(ran, testing::ElementsAre("Restart Now", "Restart…"));
}

TEST_F(LiveMenuX11Test, TheForceQuitAlternateEndsTheActiveApplication) {
    pid_t victim = 0;
    std::vector<std::string> argv{"xmessage", "-name", "revela-victim", "Force me to quit"};
    std::vector<char*> args;
    // The pointers lead into the strings of argv, so argv must stay unchanged until the spawn.
    for (auto& arg : argv)
        args.push_back(arg.data());
    args.push_back(nullptr);
    ASSERT_EQ(posix_spawnp(&victim, "xmessage", nullptr, nullptr, args.data(), environ), 0);
    auto window = captureX11Command("xdotool search --sync --classname revela-victim | head -1");
    ASSERT_FALSE(window.empty());
    // The command's output ends in a line break, which would otherwise end up in the xdotool
    // command built below.
    while (!window.empty() && (window.back() == '\n' || window.back() == ' '))
        window.pop_back();
    // With a window manager it makes the window active; on a bare server the test says so.
    if (runX11Command("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q window") == 0)
        ASSERT_EQ(runX11Command("xdotool windowactivate --sync " + window), 0);
    else
        setActiveWindow(std::stoul(window));
    ASSERT_TRUE(platform::workspace().frontmostApplication());

    model::MenuItem forceQuit(model::MenuItemKind::forceQuit);
    delegate->fill = [&](Menu& menu) {
        menu.removeAllItems();
        auto row = menu::makeMenuItem(forceQuit, false);
        menu.addItem(row);
        menu::addAlternate(menu, *row, menu::alternateItem(forceQuit));
    };
    top->setDelegate(delegate);
    std::vector<std::string> during;
    QTimer::singleShot(200, [&] {
        ASSERT_TRUE(pumpEventsUntil(
            [] { return menus().openSession() && menus().openSession()->topMenu()->isVisible(); }));
        ASSERT_EQ(runX11Command("xdotool keydown alt"), 0);
        // The prefix reaches into the application's name, so a row that reads just "Force Quit…"
        // does not end the wait.
        pumpEventsUntil(
            [] { return !shownTexts().empty() && shownTexts()[0].starts_with("Force Quit X"); });
        during = shownTexts();
        ASSERT_TRUE(clickRow("Force Quit X"));
    });
    top->popUp(screenPoint(60, 60));
    runX11Command("xdotool keyup alt");
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(during[0], "Force Quit Xmessage");
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs, so events keep being pumped; on a match
    // it has also reaped the child and filled status.
    bool ended = pumpEventsUntil([&] { return waitpid(victim, &status, WNOHANG) == victim; });
    // Cleans up a child that survived. Its status then shows SIGKILL as well, so only the check of
    // ended tells the two cases apart.
    if (!ended) {
        kill(victim, SIGKILL);
        waitpid(victim, &status, 0);
    }
    EXPECT_TRUE(ended);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}
