/*
 * Opens real popup menus on an X server and checks when submenus with dynamic contents are filled.
 * A test builds a row, adds it to `top`, queues its steps on a 200 ms timer and calls `popUp`; the
 * steps then click or type while the menu is open, copy the visible rows into locals and close the
 * menu. The expectations after `popUp` read those locals, so they depend on the steps having run
 * by the time it returns.
 */
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <filesystem>
#include <gmock/gmock.h>

#include "menu/file_hotkeys.h"
#include "menu/menu_builder.h"
#include "menu/shortcuts_cache.h"
#include "menu_x11_driving.h"
#include "model/menu_item.h"
#include "platform/linux/gio/desktop_counterparts.h"
#include "platform/linux/qt_menu_peer.h"
#include "platform/linux/qt_screens.h"
#include "platform/system.h"
#include "support/temp_dir.h"
#include "support/test_data.h"
#include "support/x11_test.h"
#include "support/x_server.h"

using platform::Menu;
using platform::MenuRow;
using platform::Url;
using platform::linux_desktop::QtMenuSystem;
using testing::ElementsAre;

namespace {

// A null menu gives an empty list, so the result of `shownQMenu` can be passed in unchecked. The
// strings are Qt's own action texts, in which a literal "&" is doubled.
std::vector<std::string> texts(QMenu* menu) {
    std::vector<std::string> result;
    if (menu)
        for (auto* action : menu->actions())
            result.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return result;
}

bool topMenuShown() {
    return menus().openSession() && menus().openSession()->topMenu()->isVisible();
}

// The QMenu showing the menu, once it is shown.
QMenu* shownQMenu(const Menu& menu) {
    // Null stands for three states alike: no open session, no QMenu made for this menu yet, or one
    // that exists but is not visible.
    auto* session = menus().openSession();
    auto* qmenu = session ? session->qmenuOf(menu) : nullptr;
    return qmenu && qmenu->isVisible() ? qmenu : nullptr;
}

model::MenuItem folderItem(const std::filesystem::path& folder) {
    model::MenuItem item(model::MenuItemKind::fsObject);
    item.location = model::ItemLocation::forFileURL(Url::fileURLWithPath(folder.string(), true));
    return item;
}

// Escape closes one menu level at a time in Qt, so the first press takes the submenu and the
// second the top menu. The pause lets the first be handled before the second arrives.
void closeMenus() {
    runX11Command("xdotool key Escape");
    pumpEventsFor(std::chrono::milliseconds(100));
    runX11Command("xdotool key Escape");
}

} // namespace

class DynamicSubmenuX11Test : public ::testing::Test {
protected:
    TempDir dir;
    std::shared_ptr<Menu> top = Menu::make("Top");
};

TEST_F(DynamicSubmenuX11Test, AFolderSubmenuFillsWhenItOpens) {
    auto docs = dir.mkdir("Docs");
    dir.write("Docs/Tom & Jerry.txt", "x");
    dir.write("Docs/Plan.txt", "x");
    auto row = menu::makeMenuItem(folderItem(docs), false);
    top->addItem(row);
    std::vector<std::string> before, shown;
    // Has to be queued before `popUp`, because the steps run from the event loop while the menu is
    // open.
    QTimer::singleShot(200, [&] {
        ASSERT_TRUE(pumpEventsUntil(topMenuShown));
        // Shown, the parent has not listed the folder.
        for (auto& item : row->submenu()->items())
            before.push_back(item->title());
        ASSERT_TRUE(clickRow("Docs"));
        pumpEventsUntil([&] { return shownQMenu(*row->submenu()) != nullptr; });
        shown = texts(shownQMenu(*row->submenu()));
        closeMenus();
    });
    top->popUp(platform::linux_desktop::desktop::pointToScreen(80, 80));
    EXPECT_THAT(before, ElementsAre("Loading…"));
    // Qt would read "&" as a mnemonic mark: the file's own title shows as written.
    EXPECT_THAT(shown, ElementsAre("Plan.txt", "Tom && Jerry.txt"));
}

TEST_F(DynamicSubmenuX11Test, LoadingIsReplacedWhileTheSubmenuIsOpen) {
    // The wrapper waits 0.3 s before it hands over to the test tool with the same arguments.
    // Without the delay the list could arrive before the placeholder row is read.
    auto tool = dir.write("shortcuts", "#!/bin/sh\nsleep 0.3\nexec \"" +
                                           testDataPath("menu/tools/shortcuts") + "\" \"$@\"\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    menu::ShortcutsCache::shared().provider = menu::ShortcutsProvider{tool.string()};
    platform::System::current().get<platform::linux_desktop::DesktopSystemPlaces>().shortcutsTool =
        tool.string();
    auto row = menu::makeMenuItem(model::MenuItem(model::MenuItemKind::shortcuts), false);
    top->addItem(row);
    std::vector<std::string> loading, filled;
    bool stayedOpen = false;
    QTimer::singleShot(200, [&] {
        ASSERT_TRUE(pumpEventsUntil(topMenuShown));
        ASSERT_TRUE(clickRow(row->title()));
        pumpEventsUntil([&] { return shownQMenu(*row->submenu()) != nullptr; });
        loading = texts(shownQMenu(*row->submenu()));
        // An empty list means the submenu is not visible, so it does not count as filled: a
        // submenu that closed early runs into the 15 s limit and then fails `stayedOpen`.
        pumpEventsUntil(
            [&] {
                auto now = texts(shownQMenu(*row->submenu()));
                return !now.empty() && now[0] != "Loading…";
            },
            std::chrono::seconds(15));
        stayedOpen = shownQMenu(*row->submenu()) != nullptr;
        filled = texts(shownQMenu(*row->submenu()));
        closeMenus();
    });
    top->popUp(platform::linux_desktop::desktop::pointToScreen(80, 80));
    EXPECT_THAT(loading, ElementsAre("Loading…"));
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(filled.empty());
    auto cached = menu::ShortcutsCache::shared().cached();
    ASSERT_TRUE(cached);
    ASSERT_FALSE(cached->library.folders.empty());
    EXPECT_EQ(filled[0], cached->library.folders[0].name);
}

TEST_F(DynamicSubmenuX11Test, ATypedKeyFillsNoDynamicSubmenu) {
    auto docs = dir.mkdir("Keys");
    dir.write("Keys/Plan-*[cmd+P]*.txt", "x");
    auto row = menu::makeMenuItem(folderItem(docs), false);
    top->addItem(row);
    top->addItem(menu::actionItem("Other", [] {}));
    // The shared instance may already hold folders, so the test compares the count before and
    // after instead of expecting zero.
    auto foldersBefore = menu::FileHotkeys::shared().byFolder().size();
    QTimer::singleShot(200, [&] {
        ASSERT_TRUE(pumpEventsUntil(topMenuShown));
        // Super+P is the shortcut in the file's name, so finding its row would require listing the
        // folder. The expected outcome is that nothing happens, which leaves no event to wait for,
        // hence the fixed pause.
        runX11Command("xdotool key super+p");
        pumpEventsFor(std::chrono::milliseconds(300));
        closeMenus();
    });
    top->popUp(platform::linux_desktop::desktop::pointToScreen(80, 80));
    std::vector<std::string> rows;
    for (auto& item : row->submenu()->items())
        rows.push_back(item->title());
    EXPECT_THAT(rows, ElementsAre("Loading…"));
    EXPECT_EQ(menu::FileHotkeys::shared().byFolder().size(), foldersBefore);
}
