#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <cstdlib>
#include <gtest/gtest.h>

#include "model/hotkey_center.h"
#include "model/menu_editor_drop.h"
#include "model/menu_store.h"
#include "model/preferences.h"
#include "platform/defaults/user_defaults.h"
#include "platform/linux/qt_menu_bar.h"
#include "platform/linux/qt_transfer_items.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "settings/menu_items.h"
#include "settings/views/general_settings_tab_widget.h"
#include "settings/views/hotkey_recorder_widget.h"
#include "settings/views/library_palette_widget.h"
#include "settings/views/menu_editor_toolbar_widget.h"
#include "settings/views/menu_editor_widget.h"
#include "settings/views/outline_view.h"
#include "settings/views/settings_window.h"
#include "support/temp_dir.h"

using menu_items::item;
using menu_items::titles;
using model::MenuItem;
using model::MenuItemKind;
using settings::SettingsRow;
using settings::views::SettingsWindow;
using ID = SettingsRow::ID;

namespace {

// Desktop folders of the test's own: an XFCE desktop whose only settings panel is the panel's
// preferences (the menu-bar page).
class GuiSettingsEnvironment : public ::testing::Environment {
public:
    // The entry is limited to XFCE, so the current desktop has to be set to match or the panel
    // would not count. XDG_DATA_HOME and XDG_DATA_DIRS both point into the test's folder, which
    // keeps the entries installed on the machine from changing which buttons show.
    void SetUp() override {
        data_.write("share/applications/panel-preferences.desktop",
                    "[Desktop Entry]\nType=Application\nName=Panel\nExec=true\n"
                    "OnlyShowIn=XFCE;\n");
        setenv("XDG_DATA_HOME", (data_.path() / "home").c_str(), 1);
        setenv("XDG_DATA_DIRS", (data_.path() / "share").c_str(), 1);
        setenv("XDG_CURRENT_DESKTOP", "XFCE", 1);
    }

private:
    // Lives as long as the environment, so the folders named in the variables are there for all
    // the tests.
    TempDir data_;
};

// The call runs during static initialisation, before the tests start, and googletest takes
// ownership of the object. The variable exists only to have the call made.
[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiSettingsEnvironment());

// Handling one event can post another, so a single pass may leave an update half done. Five passes
// let such chains settle, but this does not wait for timers or for other processes.
void pump() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class SettingsWindowTest : public ::testing::Test {
protected:
    // The store receives copies that keep their ids. The members therefore serve the tests as ids
    // to look things up by, while the current title or children must be read with findItem. Tab 1
    // is the Menu tab.
    SettingsWindowTest() {
        a = item(MenuItemKind::sleep, "A");
        t1 = item(MenuItemKind::lockScreen, "T1");
        tools = item(MenuItemKind::submenu, "Tools", {t1});
        empty = item(MenuItemKind::submenu, "Empty");
        c = item(MenuItemKind::shutdown, "C");
        store = std::make_unique<model::MenuStore>(
            platform::System::current().get<platform::UserDefaults>(),
            model::HotkeyCenter::shared());
        store->commitItems({a, tools, empty, c});
        window = settings::views::makeSettingsWindow(*store);
        window->tabs()->setCurrentIndex(1);
        window->show();
        pump();
    }
    // The window was built over the store and has to go before it.
    ~SettingsWindowTest() override {
        window.reset();
        store.reset();
    }

    settings::views::MenuEditorWidget& editor() { return *window->menuTab(); }
    settings::views::OutlineView& outline() { return *editor().outline(); }
    settings::views::OutlineModel& outlineModel() { return outline().outlineModel(); }
    settings::MenuEditorState& state() { return editor().tab().state(); }
    // What the outline shows at the top level and under a row, as the view reads it.
    std::vector<QString> shownTitles(const QModelIndex& parent = {}) {
        // Reads the rows through rowCount, index and data, so a placeholder row is listed along
        // with the real items.
        std::vector<QString> result;
        for (int row = 0; row < outlineModel().rowCount(parent); ++row)
            result.push_back(outlineModel().index(row, 0, parent).data().toString());
        return result;
    }
    // The caller owns the result. In the drop tests it is a temporary that lives until the end of
    // the full expression, which covers the call it is passed to.
    std::unique_ptr<QMimeData> mimeFor(const std::vector<platform::TransferItem>& items) {
        return platform::linux_desktop::mimeDataFor(items);
    }
    // Wraps an item in the same representation that the model defines for transfers, so a drop
    // sees its id and can tell a move within the menu from a new item.
    std::unique_ptr<QMimeData> mimeFor(const MenuItem& dragged) {
        return mimeFor({*model::menuItemTransferRepresentation(dragged)});
    }

    TempDir dir;
    // The kinds here are only starting values; the constructor replaces all five items.
    MenuItem a{MenuItemKind::sleep}, t1{MenuItemKind::sleep}, tools{MenuItemKind::sleep},
        empty{MenuItemKind::sleep}, c{MenuItemKind::sleep};
    std::unique_ptr<model::MenuStore> store;
    std::unique_ptr<SettingsWindow> window;
};

TEST_F(SettingsWindowTest, TheWindowHasTwoTabsAtAFixedSize) {
    EXPECT_EQ(window->tabs()->count(), 2);
    EXPECT_EQ(window->tabs()->tabText(0), "General");
    EXPECT_EQ(window->tabs()->tabText(1), "Menu");
    EXPECT_FALSE(window->tabs()->tabIcon(0).isNull());
    EXPECT_FALSE(window->tabs()->tabIcon(1).isNull());
    EXPECT_EQ(window->tabs()->size(), QSize(640, 500));
    // The fixture switched the tab widget, and the view's selection has followed it. The lines
    // below go the other way, from the selection to the tab widget.
    EXPECT_EQ(window->view().selection(), settings::SettingsTab::menu);
    window->view().setSelection(settings::SettingsTab::general);
    pump();
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    auto* split = editor().splitter();
    EXPECT_EQ(split->widget(0)->minimumWidth(), 240);
    EXPECT_EQ(split->widget(1)->minimumWidth(), 200);
}

TEST_F(SettingsWindowTest, TheGeneralTabIsMadeWhenItFirstShows) {
    using settings::views::GeneralSettingsTabWidget;
    EXPECT_FALSE(window->findChild<GeneralSettingsTabWidget*>());
    window->tabs()->setCurrentIndex(0);
    auto* general = window->findChild<GeneralSettingsTabWidget*>();
    ASSERT_TRUE(general);
    // Shown and laid out at once, before the next paint.
    EXPECT_TRUE(general->isVisible());
    EXPECT_EQ(general->size(), general->parentWidget()->size());
    EXPECT_TRUE(general->rowWidget(ID::drawsRainbowAppleLogo)->isVisible());
    EXPECT_EQ(window->generalTab(), general);

    // A window opened on General makes it as it shows.
    auto other = settings::views::makeSettingsWindow(*store);
    EXPECT_FALSE(other->findChild<GeneralSettingsTabWidget*>());
    other->show();
    ASSERT_TRUE(other->findChild<GeneralSettingsTabWidget*>());
    EXPECT_TRUE(other->findChild<GeneralSettingsTabWidget*>()->isVisible());
}

TEST_F(SettingsWindowTest, TheOutlineShowsTheStoreAndFollowsIt) {
    EXPECT_EQ(shownTitles(), (std::vector<QString>{"A", "Tools", "Empty", "C"}));
    auto toolsIndex = outlineModel().index(1, 0);
    auto emptyIndex = outlineModel().index(2, 0);
    EXPECT_TRUE(outlineModel().hasChildren(toolsIndex));
    EXPECT_FALSE(outlineModel().hasChildren(outlineModel().index(0, 0)));
    EXPECT_EQ(shownTitles(toolsIndex), std::vector<QString>{"T1"});
    // An empty submenu still has one child, a placeholder that says where to drop. It is a row of
    // the model but not an item of the store.
    EXPECT_EQ(shownTitles(emptyIndex), std::vector<QString>{"Drop items here"});
    EXPECT_TRUE(outlineModel().isEmptyRow(outlineModel().index(0, 0, emptyIndex)));

    // Opening a row opens it in the tab's state; a change of the store resets the outline and
    // keeps what was open and selected.
    outline().expand(toolsIndex);
    EXPECT_TRUE(state().expanded().contains(tools.id));
    outline().setCurrentIndex(outlineModel().index(0, 0, toolsIndex));
    EXPECT_EQ(state().selection(), t1.id);
    store->setTitle(a.id, "Renamed");
    pump();
    EXPECT_EQ(shownTitles().front(), "Renamed");
    // The change of the store reset the model, so the earlier indexes are no longer valid and the
    // row is looked up again by its id.
    EXPECT_TRUE(outline().isExpanded(outline().indexFor(tools.id)));
    EXPECT_EQ(outlineModel().item(outline().currentIndex())->id, t1.id);

    // The tab's state drives the view too.
    state().setSelection(c.id);
    pump();
    EXPECT_EQ(outlineModel().item(outline().currentIndex())->id, c.id);

    // The selected item goes with the rest, so the selection must be cleared, and the top level
    // gets the same placeholder as an empty submenu.
    store->commitItems({});
    pump();
    EXPECT_EQ(shownTitles(), std::vector<QString>{"Drop items here"});
    EXPECT_FALSE(outline().selectionModel()->hasSelection());
}

TEST_F(SettingsWindowTest, DropsThroughTheModelInsertMoveAndCopy) {
    auto file = platform::Url::fileURLWithPath(dir.write("Report.txt", "x").string());
    platform::TransferItem fileItem;
    fileItem.setURL(file);
    auto toolsIndex = outline().indexFor(tools.id);

    // A row of the menu moves into a gap of a submenu.
    ASSERT_TRUE(outlineModel().canDropMimeData(mimeFor(c).get(), Qt::MoveAction, 0, 0, toolsIndex));
    // Row 0 under Tools is the gap before T1, so C lands first and the submenu reads C, T1. C also
    // leaves the top level, since its id is already in the menu.
    ASSERT_TRUE(outlineModel().dropMimeData(mimeFor(c).get(), Qt::MoveAction, 0, 0, toolsIndex));
    EXPECT_EQ(titles(store->items()), (std::vector<std::string>{"A", "Tools", "Empty"}));
    EXPECT_EQ(titles(store->findItem(tools.id)->children), (std::vector<std::string>{"C", "T1"}));
    EXPECT_EQ(state().selection(), c.id);

    // Files from elsewhere are inserted; a non-file URL is left out.
    platform::TransferItem web;
    web.setURL(*platform::Url::parse("https://example.org/"));
    ASSERT_TRUE(
        outlineModel().dropMimeData(mimeFor({web, fileItem}).get(), Qt::CopyAction, 1, 0, {}));
    // Row 1 with no parent is the gap between A and Tools. Two things were dropped but only the
    // file made an item, so the level grows by one.
    EXPECT_EQ(titles(store->items()),
              (std::vector<std::string>{"A", "Report.txt", "Tools", "Empty"}));

    // An item that is not in the menu, such as a copy made by another window, is inserted as new.
    auto copy = item(MenuItemKind::restart, "Copy");
    // Brings the outline up to date with the drops above before indexes are taken from it.
    pump();
    auto emptyRow = outlineModel().index(0, 0, outline().indexFor(empty.id));
    ASSERT_TRUE(outlineModel().isEmptyRow(emptyRow));
    // Qt passes row -1 for a drop on a row itself, not in a gap. On the placeholder this inserts
    // into the submenu that it stands for.
    ASSERT_TRUE(outlineModel().dropMimeData(mimeFor(copy).get(), Qt::CopyAction, -1, 0, emptyRow));
    EXPECT_EQ(titles(store->findItem(empty.id)->children), std::vector<std::string>{"Copy"});
    pump();
    EXPECT_TRUE(outline().isExpanded(outline().indexFor(empty.id)));

    // The middle of a submenu row takes only a drag begun in the editor.
    pump();
    auto aIndex = outline().indexFor(a.id);
    // Asking the entry for its drag payload is what starts a drag in the editor, and it marks A as
    // the dragged item. Without this step the drop below would look like one from elsewhere.
    settings::MenuEditorEntry{editor().tab().actions(), outlineModel().item(aIndex)}
        .itemDragPayload();
    ASSERT_TRUE(outlineModel().dropMimeData(mimeFor(a).get(), Qt::MoveAction, -1, 0,
                                            outline().indexFor(tools.id)));
    // A drop on the middle of the row appends: C, T1 becomes C, T1, A.
    EXPECT_EQ(titles(store->findItem(tools.id)->children),
              (std::vector<std::string>{"C", "T1", "A"}));
    pump();
    // This is the same place as the drop just accepted, but a file was not dragged from a row of
    // the editor, so it is refused.
    EXPECT_FALSE(outlineModel().dropMimeData(mimeFor({fileItem}).get(), Qt::CopyAction, -1, 0,
                                             outline().indexFor(tools.id)));
}

TEST_F(SettingsWindowTest, TheToolbarAndPaletteFollowTheSelection) {
    auto* toolbar = editor().toolbar();
    // Nothing is selected yet, so the toolbar shows its hint, and neither removing nor adding is
    // possible.
    EXPECT_TRUE(toolbar->hint()->isVisible());
    EXPECT_FALSE(toolbar->removeButton()->isEnabled());
    auto* palette = editor().palette();
    EXPECT_EQ(palette->addButton()->text(), "Add to Menu");
    EXPECT_FALSE(palette->addButton()->isEnabled());

    state().setSelection(tools.id);
    pump();
    EXPECT_FALSE(toolbar->hint()->isVisible());
    EXPECT_EQ(toolbar->editor()->nameField()->text(), "Tools");
    EXPECT_EQ(palette->addButton()->text(), "Add to Submenu");

    // Typing in the Name field saves each change.
    toolbar->editor()->nameField()->selectAll();
    // The old text is selected, so the first key replaces it. The store is read before any pump,
    // because each key saves at once.
    QTest::keyClicks(toolbar->editor()->nameField(), "Kit");
    EXPECT_EQ(store->findItem(tools.id)->title, "Kit");
    pump();
    // The saved title comes back to the field as an update, which must leave the typed text as it
    // is.
    EXPECT_EQ(toolbar->editor()->nameField()->text(), "Kit");

    toolbar->addSeparatorButton()->click();
    pump();
    // With a submenu selected, the new item goes to the end of its children and becomes the
    // selection. A separator has no title, hence the hidden name row.
    EXPECT_EQ(store->findItem(tools.id)->children.back().kind, MenuItemKind::separator);
    EXPECT_FALSE(toolbar->editor()->nameRow()->isVisible());
    toolbar->removeButton()->click();
    pump();
    // Tools held T1 and the separator. Removing the separator moves the selection to T1, the item
    // before it, and not to nothing.
    EXPECT_EQ(state().selection(), t1.id);
}

// The keyboard focus reaching a list selects no row of it: as a user comes to the editor, from a
// checkbox of the General tab and on by Tab, nothing is selected and Remove and Add to Menu stay
// disabled until a click or an arrow key chooses a row.
TEST_F(SettingsWindowTest, FocusAloneSelectsNothingInTheOutlineOrThePalette) {
    window->tabs()->setCurrentIndex(0);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto* showIcons = window->generalTab()->rowWidget(ID::showIcons);
    QTest::mouseClick(showIcons, Qt::LeftButton, {}, QPoint(8, showIcons->height() / 2));
    QTest::mouseClick(showIcons, Qt::LeftButton, {}, QPoint(8, showIcons->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), showIcons);
    auto* bar = window->tabs()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    pump();
    ASSERT_EQ(window->tabs()->currentIndex(), 1);

    auto* toolbar = editor().toolbar();
    auto* palette = editor().palette();
    auto nothingChosen = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_FALSE(state().selection());
        EXPECT_FALSE(outline().selectionModel()->hasSelection());
        EXPECT_TRUE(toolbar->hint()->isVisible());
        EXPECT_FALSE(toolbar->removeButton()->isEnabled());
        EXPECT_FALSE(palette->palette().selection());
        EXPECT_FALSE(palette->list()->selectionModel()->hasSelection());
        EXPECT_FALSE(palette->addButton()->isEnabled());
    };
    nothingChosen("on the Menu tab");
    // On by Tab through the outline and the toolbar's buttons to the palette.
    bool outlineFocused = QApplication::focusWidget() == &outline();
    for (int step = 0; step < 20 && QApplication::focusWidget() != palette->list(); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        pump();
        outlineFocused = outlineFocused || QApplication::focusWidget() == &outline();
        nothingChosen(qPrintable(QApplication::focusWidget()->metaObject()->className()));
    }
    EXPECT_TRUE(outlineFocused);
    ASSERT_EQ(QApplication::focusWidget(), palette->list());
    // Remove and the Delete key with nothing selected leave the menu as it was.
    toolbar->removeButton()->click();
    QTest::keyClick(&outline(), Qt::Key_Delete);
    EXPECT_EQ(titles(store->items()), (std::vector<std::string>{"A", "Tools", "Empty", "C"}));

    // An arrow key chooses a palette row; a click chooses an outline row.
    QTest::keyClick(palette->list(), Qt::Key_Down);
    pump();
    EXPECT_TRUE(palette->palette().selection());
    EXPECT_TRUE(palette->addButton()->isEnabled());
    EXPECT_FALSE(state().selection());
    auto row = outline().visualRect(outline().indexFor(c.id));
    QTest::mouseClick(outline().viewport(), Qt::LeftButton, {}, row.center());
    pump();
    EXPECT_EQ(state().selection(), c.id);
    EXPECT_TRUE(toolbar->removeButton()->isEnabled());
    QTest::keyClick(&outline(), Qt::Key_Up);
    pump();
    EXPECT_EQ(state().selection(), empty.id);
}

TEST_F(SettingsWindowTest, TheRecorderCatchesKeysWhileRecordingAndHandsThemOnWhenIdle) {
    state().setSelection(a.id);
    pump();
    auto* recorder = editor().toolbar()->editor()->recorder();
    auto* catcher = recorder->catcher();
    EXPECT_EQ(recorder->recordButton()->text(), "None");
    EXPECT_FALSE(recorder->clearButton()->isVisible());

    // Idle: a key goes on to the window.
    QKeyEvent idle(QEvent::KeyPress, Qt::Key_K, Qt::MetaModifier, "k");
    idle.setAccepted(true);
    QCoreApplication::sendEvent(catcher, &idle);
    EXPECT_FALSE(idle.isAccepted());

    recorder->recordButton()->click();
    pump();
    EXPECT_EQ(recorder->recordButton()->text(), "Press keys\u2026");
    EXPECT_EQ(catcher->focusPolicy(), Qt::StrongFocus);
    QTest::keyClick(catcher, Qt::Key_Return);
    QTest::keyClick(catcher, Qt::Key_Space, Qt::MetaModifier);
    EXPECT_FALSE(store->findItem(a.id)->keyEquivalent);
    QTest::keyClick(catcher, Qt::Key_M, Qt::AltModifier | Qt::MetaModifier);
    pump();
    ASSERT_TRUE(store->findItem(a.id)->keyEquivalent);
    EXPECT_EQ(store->findItem(a.id)->keyEquivalent->description(), "⌥⌘M");
    EXPECT_EQ(recorder->recordButton()->text(), "Alt+Super+M");
    EXPECT_TRUE(recorder->clearButton()->isVisible());
    EXPECT_FALSE(catcher->holdsKeyboard());

    recorder->recordButton()->click();
    QTest::keyClick(catcher, Qt::Key_F5);
    pump();
    EXPECT_EQ(store->findItem(a.id)->keyEquivalent->description(), "F5");
    recorder->recordButton()->click();
    QTest::keyClick(catcher, Qt::Key_Escape);
    pump();
    EXPECT_EQ(recorder->recordButton()->text(), "F5");
    recorder->clearButton()->click();
    pump();
    EXPECT_FALSE(store->findItem(a.id)->keyEquivalent);
    EXPECT_EQ(recorder->recordButton()->text(), "None");
}

// Tab is one of the keys a recording ignores: it neither ends the recording nor moves the focus,
// so the Space or Return pressed next reaches the recorder and no button.
TEST_F(SettingsWindowTest, TabAndShiftTabLeaveTheFocusWithTheRecorder) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    auto row = outline().visualRect(outline().indexFor(a.id));
    QTest::mouseClick(outline().viewport(), Qt::LeftButton, {}, row.center());
    pump();
    ASSERT_EQ(state().selection(), a.id);
    auto* recorder = editor().toolbar()->editor()->recorder();
    recorder->recordButton()->click();
    pump();
    ASSERT_EQ(QApplication::focusWidget(), recorder->catcher());
    for (auto key : {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Space, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        QTest::keyClick(QApplication::focusWidget(), key,
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        pump();
        EXPECT_EQ(QApplication::focusWidget(), recorder->catcher());
        EXPECT_EQ(recorder->recordButton()->text(), "Press keys\u2026");
    }
    EXPECT_EQ(titles(store->items()), (std::vector<std::string>{"A", "Tools", "Empty", "C"}));
    EXPECT_EQ(state().selection(), a.id);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::MetaModifier);
    pump();
    ASSERT_TRUE(store->findItem(a.id)->keyEquivalent);
    EXPECT_EQ(store->findItem(a.id)->keyEquivalent->description(), "⌘K");

    // Idle, Tab moves on through the window as it always does.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    pump();
    EXPECT_NE(QApplication::focusWidget(), recorder->catcher());
}

TEST_F(SettingsWindowTest, GeneralNotesFollowPreferencesChangedElsewhere) {
    window->tabs()->setCurrentIndex(0);
    pump();
    auto* general = window->generalTab();
    auto& prefs = model::Preferences::shared();
    // The preferences are one shared object, so the test sets all three values that decide the
    // footnotes and does not rely on what an earlier test left.
    prefs.setDrawsRainbowAppleLogo(true);
    prefs.setReplacesAppleMenu(false);
    prefs.setShowsStatusItem(false);
    pump();
    EXPECT_TRUE(general->rowWidget(ID::onlyLogoFootnote)->isVisible());
    EXPECT_FALSE(general->rowWidget(ID::twoCheckboxFootnote)->isVisible());
    // rowWidget returns a general widget and the cast is unchecked, so the id has to be that of a
    // check box row.
    EXPECT_TRUE(
        static_cast<QCheckBox*>(general->rowWidget(ID::drawsRainbowAppleLogo))->isChecked());

    prefs.setShowsStatusItem(true);
    pump();
    // With the logo and the status item both on, the note for the logo alone gives way to the one
    // for two check boxes.
    EXPECT_FALSE(general->rowWidget(ID::onlyLogoFootnote)->isVisible());
    EXPECT_TRUE(general->rowWidget(ID::twoCheckboxFootnote)->isVisible());
    EXPECT_TRUE(general->rowWidget(ID::menuBarNote)->isVisible());

    // A click writes the preference; the stepper stops at its range.
    static_cast<QCheckBox*>(general->rowWidget(ID::showIcons))->click();
    // The starting value is not set here, so the preference is compared with the box and not with
    // a fixed value.
    EXPECT_EQ(prefs.showIcons(),
              static_cast<QCheckBox*>(general->rowWidget(ID::showIcons))->isChecked());
    prefs.setMaximumItemsPerFolder(950);
    pump();
    static_cast<QAbstractButton*>(general->stepperButton(ID::maximumItemsPerFolder, 1))->click();
    // One step up from 950 reaches 1000, the top of the range, where the button for going up is
    // disabled.
    EXPECT_EQ(prefs.maximumItemsPerFolder(), 1000);
    EXPECT_FALSE(general->stepperButton(ID::maximumItemsPerFolder, 1)->isEnabled());
    auto* label = general->rowWidget(ID::maximumItemsPerFolder)->findChild<QLabel*>();
    EXPECT_EQ(label->text(), "At most 1000 items per folder");
}

TEST_F(SettingsWindowTest, ButtonsWithoutAPanelHideAndTheirNotesStay) {
    window->tabs()->setCurrentIndex(0);
    auto& prefs = model::Preferences::shared();
    prefs.setShowsStatusItem(true);
    // The accessibility warning is about the window list, so the option that needs the list is
    // turned on first.
    prefs.setShowsApplicationWindows(true);
    pump();
    auto* general = window->generalTab();
    // This desktop has the menu bar's panel, and none for control of other windows.
    EXPECT_TRUE(general->rowWidget(ID::openMenuBarSettings)->isVisible());
    EXPECT_EQ(static_cast<QPushButton*>(general->rowWidget(ID::openMenuBarSettings))->text(),
              "Open Menu Bar Settings");
    // Offscreen there is no window manager: the window list cannot be read.
    EXPECT_TRUE(general->rowWidget(ID::accessibilityWarning)->isVisible());
    EXPECT_FALSE(general->rowWidget(ID::openAccessibilitySettings)->isVisible());
    // The read-me is among the resources; the version is a release's.
    ASSERT_TRUE(general->readMeButton());
    EXPECT_TRUE(general->readMeButton()->isVisible());
    // In a release the button is not created at all, so this checks a null pointer and not
    // visibility.
    EXPECT_FALSE(general->bugReportButton());
    EXPECT_EQ(general->readMeButton()->width(), general->readMeButton()->height());
}

// Each palette row lies below the one before it when the window opens as the program opens it:
// on the General tab, with the main menu as its menu bar, and then the Menu tab is chosen.
TEST_F(SettingsWindowTest, PaletteRowsNeverOverlap) {
    window.reset();
    window = settings::views::makeSettingsWindow(*store);
    platform::linux_desktop::installMenuBar(*window, platform::application().mainMenu());
    settings::views::showSettingsWindow(*window);
    pump();
    window->tabs()->setCurrentIndex(1);
    QTest::qWait(250);
    auto* list = editor().palette()->list();
    std::vector<int> overlapping;
    for (int row = 1; row < list->model()->rowCount(); ++row) {
        auto above = list->visualRect(list->model()->index(row - 1, 0));
        auto below = list->visualRect(list->model()->index(row, 0));
        if (below.top() <= above.bottom())
            overlapping.push_back(row);
    }
    EXPECT_EQ(overlapping, std::vector<int>());
}

TEST_F(SettingsWindowTest, ShowingAMinimizedWindowRestoresIt) {
    window->showMinimized();
    pump();
    ASSERT_TRUE(window->isMinimized());
    settings::views::showSettingsWindow(*window);
    pump();
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
}

} // namespace
