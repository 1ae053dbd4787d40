/*
 * Drives the settings window on a live X server with pointer and key events sent by xdotool, then
 * checks the store, the window's state and the pixels on the screen. The fixture fills a store
 * with four top-level items, opens the window on its second tab and waits until it is exposed and
 * active, because injected input goes to whatever has the pointer or the focus. Drags run in a
 * background shell while the test pumps Qt events, so a test starts a drag and then polls for its
 * effect. Hot key firings come in through a callback on the shared centre and collect in a vector.
 */
#include <QAbstractButton>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

#include "model/hotkey_center.h"
#include "model/menu_store.h"
#include "platform/defaults/user_defaults.h"
#include "platform/system.h"
#include "settings/menu_items.h"
#include "settings/settings_row.h"
#include "settings/views/general_settings_tab_widget.h"
#include "settings/views/hotkey_recorder_widget.h"
#include "settings/views/library_palette_widget.h"
#include "settings/views/menu_editor_toolbar_widget.h"
#include "settings/views/menu_editor_widget.h"
#include "settings/views/outline_view.h"
#include "settings/views/settings_window.h"
#include "support/temp_dir.h"
#include "support/x11_test.h"
#include "support/x_server.h"

using namespace std::chrono_literals;
using menu_items::item;
using menu_items::titles;
using model::KeyEquivalentSpec;
using model::MenuItem;
using model::MenuItemKind;
using ID = settings::SettingsRow::ID;

namespace {

std::string point(const QPoint& p) {
    return std::to_string(p.x()) + " " + std::to_string(p.y());
}

// A press at one point, a move in small steps to another and a release there, as a hand makes
// it, run beside the test so that Qt's drag loop can take it in.
void startDrag(const QPoint& from, const QPoint& to) {
    std::string command = "xdotool mousemove " + point(from) + " sleep 0.2 mousedown 1";
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing keeps rounding errors from adding up: over 50 pixels, 50 *
        // 12 / 12 ends at 50, while twelve steps of 50 / 12, rounded to 4, would end at 48.
        QPoint at = from + (to - from) * i / steps;
        // Only the first step leaves the straight line, by 6 pixels downwards: from (100, 200) to
        // (220, 80) it lands at (110, 196) instead of (110, 190).
        if (i == 1)
            at += QPoint(0, 6);
        command += " sleep 0.05 mousemove " + point(at);
    }
    // The pointer rests on the target before the release, so the receiver can handle the last move
    // before the drop.
    command += " sleep 0.3 mousemove " + point(to) + " sleep 0.3 mouseup 1";
    // The shell puts the drag in the background and returns at once, so 0 says only that it was
    // started. The sleeps add up to about 1.4 seconds, which callers must allow for. A failed
    // assertion here leaves this function, not the calling test.
    ASSERT_EQ(runX11Command("(" + command + ") >/dev/null 2>&1 &"), 0);
}

// The item members are the values handed to the store and serve the tests for their ids and
// titles. The current state has to be read from the store.
class SettingsWindowOnX11 : public ::testing::Test {
protected:
    void SetUp() override {
        a = item(MenuItemKind::sleep, "Alpha");
        // Alpha holds the combination that the hot key tests send as super+alt+m.
        KeyEquivalentSpec shortcut{KeyEquivalentSpec::Trigger::character("m")};
        shortcut.option = true;
        a.keyEquivalent = shortcut;
        b = item(MenuItemKind::restart, "Bravo");
        t1 = item(MenuItemKind::lockScreen, "Tango");
        tools = item(MenuItemKind::submenu, "Tools", {t1});
        c = item(MenuItemKind::shutdown, "Charlie");
        // The centre is shared and outlives the fixture, while this callback captures the fixture,
        // so TearDown has to remove it.
        model::HotkeyCenter::shared().onTrigger = [this](model::HotkeyCenter::Target target) {
            triggered.push_back(target);
        };
        store = std::make_unique<model::MenuStore>(
            platform::System::current().get<platform::UserDefaults>(),
            model::HotkeyCenter::shared());
        store->commitItems({a, b, tools, c});
        window = settings::views::makeSettingsWindow(*store);
        // With tabs of 640 by 500 the window ends near (680, 560), clear of the drag source asked
        // for at x 760 and of the release point (1200, 760).
        window->move(40, 60);
        window->tabs()->setCurrentIndex(1);
        settings::views::showSettingsWindow(*window);
        // The window handle is null until the native window exists, so it is tested before its
        // exposure is asked for.
        ASSERT_TRUE(pumpEventsUntil([&] {
            return window->isVisible() && window->windowHandle() &&
                   window->windowHandle()->isExposed();
        }));
        // A server without a window manager gives a new window no focus, so it is set by hand. The
        // wait that follows is what checks that it worked.
        runX11Command("xdotool windowfocus --sync " + std::to_string(window->winId()));
        ASSERT_TRUE(pumpEventsUntil([&] { return window->isActiveWindow(); }));
        pumpEventsFor(200ms);
    }
    void TearDown() override {
        if (source.state() != QProcess::NotRunning) {
            source.kill();
            source.waitForFinished(2000);
        }
        // The button's state lives in the X server, not in the test, so a test that stops in
        // mid-drag would leave it pressed for the next one.
        runX11Command("xdotool mouseup 1");
        // The window was made with a reference to the store, so it has to go first.
        window.reset();
        store.reset();
        model::HotkeyCenter::shared().onTrigger = nullptr;
        // Emptying the list and reloading leaves the next test without this one's hot keys.
        model::HotkeyCenter::shared().menuItems.clear();
        model::HotkeyCenter::shared().reload();
    }

    settings::views::OutlineView& outline() { return *window->menuTab()->outline(); }
    // A point of the item's row in screen coordinates, at a fraction of its height.
    QPoint rowPoint(const platform::Uuid& id, double fraction = 0.5) {
        // The rectangle is in the viewport's coordinates, so the viewport does the mapping, not
        // the outline. For a row at top 40 with height 20, the fraction 0.5 gives y 50, 0.1 gives
        // 42 and 0.95 gives 59.
        auto rect = outline().visualRect(outline().indexFor(id));
        return outline().viewport()->mapToGlobal(
            QPoint(rect.left() + 40, rect.top() + static_cast<int>(rect.height() * fraction)));
    }
    // Reads the children from the store, since the member keeps only those it started with. The
    // submenu must still be in the store, as the result of the lookup is dereferenced.
    std::vector<std::string> toolsTitles() { return titles(store->findItem(tools.id)->children); }
    // Starts the drag source with the file, beside the settings window; returns the middle of
    // its window, wherever the window manager put it.
    QPoint startSource(const std::filesystem::path& file) {
        source.start(REVELA_DRAG_SOURCE, {QString::fromStdString(file.string()),
                                          QStringLiteral("760"), QStringLiteral("120")});
        EXPECT_TRUE(source.waitForStarted(5000));
        // With --sync the search waits for a window of that title to appear, and --shell prints
        // the geometry as KEY=value lines.
        auto geometry = captureX11Command(
            "xdotool search --sync --name '^drag source$' getwindowgeometry --shell");
        pumpEventsFor(300ms);
        // A key that is not in the output counts as 0. The conversion stops at the end of the
        // line, so "WIDTH=120" gives 120.
        auto value = [&](const std::string& key) {
            auto at = geometry.find(key + "=");
            return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + key.size() + 1);
        };
        // A window at (760, 120) of 120 by 80 gives (820, 160).
        return {value("X") + value("WIDTH") / 2, value("Y") + value("HEIGHT") / 2};
    }
    // The window as the X server shows it, kept among the test's artefacts under the name. The
    // shot is read from the test's own folder: the program runs on both kinds of server at once.
    QImage screenshot(const std::string& name) {
        auto path = dir.path() / name;
        EXPECT_EQ(runX11Command("import -window " + std::to_string(window->winId()) + " '" +
                                path.string() + "'"),
                  0);
        QImage image(QString::fromStdString(path.string()));
        // An image that failed to load has no size, so it fails here too.
        EXPECT_EQ(image.size(), window->size());
        auto kept = std::filesystem::path(REVELA_TEST_ARTEFACTS) /
                    (userDesktop() ? "settings-desktop" : "settings-bare");
        // Errors in keeping the copy are dropped: a folder that cannot be written does not fail
        // the test.
        std::error_code ignored;
        std::filesystem::create_directories(kept, ignored);
        std::filesystem::copy_file(path, kept / name,
                                   std::filesystem::copy_options::overwrite_existing, ignored);
        return image;
    }
    // A rectangle of a widget in the window's coordinates.
    QRect areaOf(const QWidget& widget, const QRect& rect) {
        // Only the corner is mapped, the size stays. The widget has to be a descendant of the
        // window for mapTo to work.
        return QRect(widget.mapTo(window.get(), rect.topLeft()), rect.size());
    }
    // Whether anything is drawn in the area: more than one colour in it.
    static bool isDrawn(const QImage& image, const QRect& area) {
        // Clipping keeps the pixel reads inside the image. An area wholly outside it counts as not
        // drawn.
        auto inside = area.intersected(image.rect());
        if (inside.isEmpty())
            return false;
        // The corner pixel stands for the background, so an area filled evenly with one colour
        // counts as not drawn.
        auto background = image.pixel(inside.topLeft());
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (image.pixel(x, y) != background)
                    return true;
        return false;
    }

    TempDir dir;
    // SetUp replaces all of these, so the kind given here does not matter.
    MenuItem a{MenuItemKind::sleep}, b{MenuItemKind::sleep}, t1{MenuItemKind::sleep},
        tools{MenuItemKind::sleep}, c{MenuItemKind::sleep};
    // Declared before the window, so that the window is destroyed first even without TearDown.
    std::unique_ptr<model::MenuStore> store;
    std::unique_ptr<settings::views::SettingsWindow> window;
    // What the centre reported, in the order of firing.
    std::vector<model::HotkeyCenter::Target> triggered;
    QProcess source;
};

TEST_F(SettingsWindowOnX11, TheWindowOpensWithBothTabs) {
    EXPECT_EQ(window->tabs()->size(), QSize(640, 500));
    // The desktop sees the window under its title.
    EXPECT_EQ(runX11Command("xdotool search --name '^Pomodeck Revela Settings$' >/dev/null"), 0);
    ASSERT_EQ(window->tabs()->count(), 2);
    EXPECT_EQ(window->tabs()->tabText(0), "General");
    EXPECT_EQ(window->tabs()->tabText(1), "Menu");

    // Each tab, once chosen, is what the screen shows: its own rows drawn, the other tab gone.
    window->tabs()->setCurrentIndex(0);
    pumpEventsFor(300ms);
    auto* general = window->generalTab();
    ASSERT_TRUE(general);
    EXPECT_TRUE(general->isVisible());
    EXPECT_FALSE(window->menuTab()->isVisible());
    auto* login = qobject_cast<QAbstractButton*>(general->rowWidget(ID::openAtLogin));
    ASSERT_TRUE(login);
    EXPECT_TRUE(login->isVisible());
    EXPECT_EQ(login->text(), "Open at login");
    auto generalShot = screenshot("settings-general.png");
    auto loginArea = areaOf(*login, login->rect());

    window->tabs()->setCurrentIndex(1);
    pumpEventsFor(300ms);
    EXPECT_FALSE(general->isVisible());
    EXPECT_TRUE(window->menuTab()->isVisible());
    auto& model = outline().outlineModel();
    // Tango is a child of Tools, so it is not among the top-level rows.
    ASSERT_EQ(model.rowCount(), 4);
    for (int row = 0; row < 4; ++row) {
        auto index = model.index(row, 0);
        EXPECT_EQ(index.data().toString().toStdString(), store->items()[row].displayTitle());
        EXPECT_TRUE(outline().viewport()->rect().contains(outline().visualRect(index)));
    }
    auto menuShot = screenshot("settings-menu.png");
    auto first = outline().visualRect(model.index(0, 0));
    auto firstArea = areaOf(*outline().viewport(), first);
    auto last = outline().visualRect(model.index(3, 0));
    // Below the last row the outline is bare.
    auto bareArea = areaOf(*outline().viewport(),
                           QRect(first.left(), last.bottom() + 10, first.width(), first.height()));
    EXPECT_TRUE(isDrawn(generalShot, loginArea));
    EXPECT_TRUE(isDrawn(menuShot, firstArea));
    EXPECT_FALSE(isDrawn(menuShot, bareArea));
    // The same rectangle is cut from both shots, so a difference means that the screen changed
    // with the tab.
    EXPECT_NE(generalShot.copy(firstArea), menuShot.copy(firstArea));
}

TEST_F(SettingsWindowOnX11, ARowDraggedOntoTheMiddleOfASubmenuMovesIntoIt) {
    startDrag(rowPoint(c.id), rowPoint(tools.id));
    // The time limit covers the background drag as well as the drop.
    ASSERT_TRUE(pumpEventsUntil([&] { return toolsTitles().size() == 2; }, 10s));
    EXPECT_EQ(toolsTitles(), (std::vector<std::string>{"Tango", "Charlie"}));
    EXPECT_EQ(titles(store->items()), (std::vector<std::string>{"Alpha", "Bravo", "Tools"}));
    // Gives the drag loop time to return before the drag state is read.
    pumpEventsFor(300ms);
    auto& state = window->menuTab()->tab().state();
    EXPECT_EQ(state.selection(), c.id);
    EXPECT_TRUE(state.expanded().contains(tools.id));
    EXPECT_FALSE(state.dragged());
    EXPECT_FALSE(state.dropTarget());

    // The top band of a row is the gap before it.
    startDrag(rowPoint(b.id), rowPoint(a.id, 0.1));
    ASSERT_TRUE(pumpEventsUntil([&] { return store->items().front().id == b.id; }, 10s));
    EXPECT_EQ(titles(store->items()), (std::vector<std::string>{"Bravo", "Alpha", "Tools"}));
}

TEST_F(SettingsWindowOnX11, AFileFromAnotherProgramBecomesAnItem) {
    auto file = dir.write("Report.txt", "x");
    auto from = startSource(file);
    startDrag(from, rowPoint(b.id, 0.1));
    ASSERT_TRUE(pumpEventsUntil([&] { return store->items().size() == 5; }, 10s));
    // The top band of Bravo's row is the gap between Alpha at 0 and Bravo at 1, so the new item
    // lands at 1.
    const auto& added = store->items()[1];
    EXPECT_EQ(added.kind, MenuItemKind::fsObject);
    ASSERT_TRUE(added.location);
    EXPECT_EQ(added.location->path, file.string());
    EXPECT_EQ(window->menuTab()->tab().state().selection(), added.id);
}

TEST_F(SettingsWindowOnX11, AfterARowDragReleasedOutsideAFileOnASubmenusMiddleIsRefused) {
    // A row dragged out of the window and let go over the desktop.
    startDrag(rowPoint(c.id), QPoint(1200, 760));
    // A refusal gives no sign to poll for, so the test waits for longer than the whole drag takes
    // and then looks for changes.
    pumpEventsFor(3s);
    EXPECT_EQ(titles(store->items()),
              (std::vector<std::string>{"Alpha", "Bravo", "Tools", "Charlie"}));
    EXPECT_FALSE(window->menuTab()->tab().state().dragged());

    auto file = dir.write("Report.txt", "x");
    auto from = startSource(file);
    // The middle of a submenu takes a dragged row but not a file, so neither the submenu nor the
    // top level may grow.
    startDrag(from, rowPoint(tools.id));
    pumpEventsFor(4s);
    EXPECT_EQ(toolsTitles(), std::vector<std::string>{"Tango"});
    EXPECT_EQ(store->items().size(), 4u);

    // The same file in a gap is taken.
    startDrag(from, rowPoint(c.id, 0.95));
    // Charlie is the last row, so the gap below it is the end of the list and the file becomes the
    // last item.
    ASSERT_TRUE(pumpEventsUntil([&] { return store->items().size() == 5; }, 10s));
    EXPECT_EQ(store->items().back().displayTitle(), "Report.txt");
}

TEST_F(SettingsWindowOnX11, OurOwnHotKeyIsRecordedWithoutFiringAndFiresAfterwards) {
    window->menuTab()->tab().state().setSelection(b.id);
    pumpEventsFor(200ms);
    auto* recorder = window->menuTab()->toolbar()->editor()->recorder();
    recorder->recordButton()->click();
    // The key may be sent only once the catcher holds the keyboard. Earlier, the combination would
    // still fire Alpha's hot key.
    ASSERT_TRUE(pumpEventsUntil([&] { return recorder->catcher()->holdsKeyboard(); }));
    ASSERT_EQ(runX11Command("xdotool key super+alt+m"), 0);
    // The item is looked up afresh on each poll, so no pointer is kept across a change of the
    // store.
    ASSERT_TRUE(pumpEventsUntil([&] { return store->findItem(b.id)->keyEquivalent.has_value(); }));
    EXPECT_EQ(store->findItem(b.id)->keyEquivalent->description(), "⌥⌘M");
    // A stray firing gets time to arrive before its absence is checked.
    pumpEventsFor(300ms);
    EXPECT_TRUE(triggered.empty());
    EXPECT_FALSE(recorder->catcher()->holdsKeyboard());

    // Recording is over: the combination is a hot key again, Alpha's, which took it first.
    ASSERT_EQ(runX11Command("xdotool key super+alt+m"), 0);
    ASSERT_TRUE(pumpEventsUntil([&] { return !triggered.empty(); }));
    EXPECT_EQ(triggered.front(), model::HotkeyCenter::Target::item(a.id));
}

TEST_F(SettingsWindowOnX11, TheKeyboardIsGivenBackWhenTheWindowHides) {
    window->menuTab()->tab().state().setSelection(b.id);
    pumpEventsFor(200ms);
    auto* recorder = window->menuTab()->toolbar()->editor()->recorder();
    recorder->recordButton()->click();
    ASSERT_TRUE(pumpEventsUntil([&] { return recorder->catcher()->holdsKeyboard(); }));
    window->hide();
    ASSERT_TRUE(pumpEventsUntil([&] { return !recorder->catcher()->holdsKeyboard(); }));
    // A hot key that fires again shows that the server has released the keyboard, beyond what the
    // catcher says of itself.
    ASSERT_EQ(runX11Command("xdotool key super+alt+m"), 0);
    EXPECT_TRUE(pumpEventsUntil([&] { return !triggered.empty(); }));
    // The combination went to the hot key and not to the interrupted recording, so Bravo stays
    // without one.
    EXPECT_FALSE(store->findItem(b.id)->keyEquivalent);
}

} // namespace
