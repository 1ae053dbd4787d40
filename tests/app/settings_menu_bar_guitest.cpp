/*
 * Checks that an application menu installed in a Qt window becomes a working menu bar, and that
 * the status item preference keeps its value where no tray exists. The two menu bar tests hand a
 * platform menu to installMenuBar and read the bar back from the window's layout, one comparing
 * texts and key sequences, the other triggering an action. Preferences are shared state, so they
 * are set before the objects that depend on them are built.
 */
#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <gmock/gmock.h>

#include "app/pomodeck_revela_app.h"
#include "menu/menu_builder.h"
#include "model/hotkey_center.h"
#include "model/menu_store.h"
#include "model/preferences.h"
#include "platform/defaults/user_defaults.h"
#include "platform/linux/qt_menu_bar.h"
#include "platform/ui/application.h"
#include "settings/views/settings_window.h"
#include "shell/status_item_controller.h"
#include "support/qt_wait.h"

namespace {

// The menus of the bar and the text of each action (the shortcut column after a tab) with the key
// sequence that triggers it, a separator as "-".
std::vector<std::string> described(QMenuBar& bar) {
    std::vector<std::string> lines;
    for (auto* top : bar.actions()) {
        lines.push_back(top->text().toStdString() + ":");
        // Needs a menu on each top-level action, since QAction::menu() is null for an action
        // without one.
        for (auto* action : top->menu()->actions())
            lines.push_back(action->isSeparator()
                                ? "-"
                                : action->text().toStdString() + " " +
                                      action->shortcut().toString().toStdString());
    }
    return lines;
}

} // namespace

TEST(SettingsMenuBar, TheSettingsWindowShowsTheMainMenu) {
    model::Preferences::shared().setHotkeyPrescanDepth(0);
    app::PomodeckRevelaApp program([](model::MenuStore&) {});
    auto window = settings::views::makeSettingsWindow(program.delegate->store);
    // Measured before the bar is installed, so that the last check shows the layout making room
    // for it.
    int heightBefore = window->sizeHint().height();
    ASSERT_TRUE(platform::linux_desktop::installMenuBar(*window, program.body()));
    auto* bar = qobject_cast<QMenuBar*>(window->layout()->menuBar());
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->isNativeMenuBar());
    // An action without a shortcut keeps the space that described() adds before the empty
    // sequence, hence the blank that ends "About Pomodeck Revela ".
    EXPECT_THAT(described(*bar), testing::ElementsAre("Pomodeck Revela:", "About Pomodeck Revela ",
                                                      "-", "Settings…\tSuper+, Meta+,", "-",
                                                      "Quit Pomodeck Revela\tSuper+Q Meta+Q",
                                                      "Help:", "Report a Bug "));
    EXPECT_GT(window->sizeHint().height(), heightBefore);
}

TEST(SettingsMenuBar, ChoosingAnActionRunsItsRow) {
    int shown = 0;
    auto main = platform::Menu::make();
    auto submenu = platform::Menu::make("Pomodeck Revela");
    submenu->addItem(menu::actionItem("Count", [&] { ++shown; }));
    auto top = platform::MenuRow::make("Pomodeck Revela");
    top->setSubmenu(submenu);
    main->addItem(top);
    QWidget window;
    // The window owns this layout as its parent, and the bar is read back through it below.
    new QVBoxLayout(&window);
    ASSERT_TRUE(platform::linux_desktop::installMenuBar(window, main));
    auto* bar = qobject_cast<QMenuBar*>(window.layout()->menuBar());
    bar->actions().at(0)->menu()->actions().at(0)->trigger();
    EXPECT_EQ(shown, 1);
}

TEST(StatusItemWithoutTray, ThePreferenceStaysOn) {
    // The offscreen platform has no tray at all.
    auto& preferences = model::Preferences::shared();
    preferences.setReplacesAppleMenu(false);
    preferences.setDrawsRainbowAppleLogo(false);
    preferences.setHotkeyPrescanDepth(0);
    preferences.setShowsStatusItem(true);
    model::MenuStore store(platform::standardUserDefaults(), model::HotkeyCenter::shared());
    auto controller = shell::StatusItemController::make(store);
    QCoreApplication::processEvents();
    ASSERT_TRUE(controller->statusItem);
    EXPECT_TRUE(controller->statusItem->isVisible());
    EXPECT_TRUE(preferences.showsStatusItem());
    preferences.setShowsStatusItem(false);
    // Waits instead of checking at once, so a removal done in a later turn of the event loop still
    // counts.
    EXPECT_TRUE(waitUntil([&] { return !controller->statusItem; }));
}
