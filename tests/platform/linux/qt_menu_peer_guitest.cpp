/*
 * Checks the Qt menus made from Menu and MenuRow objects: what their actions show, which row gets
 * chosen, and in what order delegates and row actions are called, as noted in a shared journal.
 * Some tests build a session directly and send Qt events to its menu. The others call popUp, which
 * blocks, so they first start a timer that reaches the open session through the installed menu
 * system and closes the menu. The later tests look at the QMenu kept from one pop-up to the next,
 * and at how little of it may change.
 */
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <gmock/gmock.h>
#include <set>

#include "platform/input/event_modifiers.h"
#include "platform/linux/qt_menu_peer.h"
#include "platform/sim/sim_workspace.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "support/menu_journal.h"

using namespace platform;
using platform::linux_desktop::QtMenuSession;
using platform::linux_desktop::QtMenuSystem;
using testing::ElementsAre;
namespace modifier = event_modifier;

namespace {

// Gives the raw action texts, so a shortcut appears after a tab and a literal ampersand appears
// doubled.
std::vector<std::string> texts(QMenu* menu) {
    std::vector<std::string> out;
    for (auto* action : menu->actions())
        out.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return out;
}

Image solidIcon(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Bitmap bitmap(16, 16);
    // Four bytes to a pixel, the last being alpha; 255 makes the icon opaque, so its colour is
    // drawn unmixed.
    for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4) {
        bitmap.pixels[i] = red;
        bitmap.pixels[i + 1] = green;
        bitmap.pixels[i + 2] = blue;
        bitmap.pixels[i + 3] = 255;
    }
    return Image::withBitmap(std::move(bitmap), 1);
}

// Whether the image has a pixel close to the colour inside the rectangle.
bool hasColour(const QImage& image, QRect area, QColor colour) {
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            QColor pixel = image.pixelColor(x, y);
            // Leaves room for blending at the edges: for a green of 160, values from 137 to 183
            // pass.
            if (std::abs(pixel.red() - colour.red()) < 24 &&
                std::abs(pixel.green() - colour.green()) < 24 &&
                std::abs(pixel.blue() - colour.blue()) < 24)
                return true;
        }
    return false;
}

} // namespace

// Every test fills the same top menu, whose delegate and rows write to one journal, so a single
// list shows the order of updates, closes and actions.
class QtMenuSystemTest : public ::testing::Test {
protected:
    QtMenuSystemTest() { top->setDelegate(topDelegate); }

    // Every row has the action "pick:" and the journal's target, so choosing it leaves a line. The
    // default mask has no visible effect on a row without a key.
    std::shared_ptr<MenuRow> row(std::string title, std::string key = {},
                                 std::uint64_t mask = modifier::command) {
        auto made = MenuRow::make(std::move(title), "pick:", std::move(key));
        made->setKeyEquivalentModifierMask(mask);
        made->setTarget(target);
        return made;
    }
    // Handling one event can post others, such as a layout followed by a repaint, so a single pass
    // may not be enough.
    void settle() {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // A row "Folder" whose submenu shows "Loading…" until its delegate, "sub", fills it with
    // that many rows as it opens.
    std::shared_ptr<MenuRow> folderFilledWith(int rows) {
        auto folder = row("Folder");
        auto submenu = Menu::make("Folder");
        auto subDelegate = std::make_shared<JournalDelegate>(journal, "sub");
        subDelegate->fill = [this, rows](Menu& menu) {
            // The placeholder goes first, then the rows are made anew at each opening. They are
            // new objects every time, even when they look the same.
            menu.removeAllItems();
            for (int i = 0; i < rows; ++i)
                menu.addItem(row("Entry " + std::to_string(i)));
        };
        submenu->setDelegate(subDelegate);
        submenu->addItem(MenuRow::make("Loading…"));
        folder->setSubmenu(submenu);
        // The submenu alone would not keep the delegate alive; without this line it would be gone
        // on return and "Loading…" would stay.
        delegates.push_back(subDelegate);
        return folder;
    }

    // Declared first because the target and the delegates are built on it; it is also destroyed
    // after them.
    MenuJournal journal;
    std::shared_ptr<JournalTarget> target = std::make_shared<JournalTarget>(journal);
    std::shared_ptr<Menu> top = Menu::make("Top");
    std::shared_ptr<JournalDelegate> topDelegate =
        std::make_shared<JournalDelegate>(journal, "top");
    // Menus hold their delegates weakly.
    std::vector<std::shared_ptr<JournalDelegate>> delegates;
};

// Command, option and control appear as Super, Alt and Ctrl. Qt reads a single "&" as the mark of
// a mnemonic and a tab as the start of the shortcut column, so a title's ampersand is doubled and
// its tab and newline become spaces.
TEST_F(QtMenuSystemTest, TitlesAndTheShortcutColumn) {
    top->addItem(row("Open", "o"));
    top->addItem(row("Tom & Jerry"));
    top->addItem(row("Line\nbreak and\ttab"));
    auto hinted = row("notes");
    // An attributed title keeps its tab, so the text behind it lands in the shortcut column
    // although the row has no key.
    hinted->setAttributedTitle(AttributedTitle{"notes\tShift+Super+N", fonts().menuFont(0), 80.0});
    top->addItem(hinted);
    top->addItem(MenuRow::separator());
    top->addItem(row("Quit", "q", modifier::command | modifier::option));
    // The three bytes are the private-use character U+F704, shown as F1; a mask of 0 leaves it
    // without a modifier.
    top->addItem(row("Help", std::string("\xEF\x9C\x84"), 0));
    top->addItem(row("Back", "\x1b", modifier::control));
    QtMenuSession session(*top, 0);
    EXPECT_THAT(texts(session.topMenu()),
                ElementsAre("Open\tSuper+O", "Tom && Jerry", "Line break and tab",
                            "notes\tShift+Super+N", "-", "Quit\tAlt+Super+Q", "Help\tF1",
                            "Back\tCtrl+Esc"));
    // Building the session asks the delegate once, and nothing is closed yet.
    EXPECT_THAT(journal.lines, ElementsAre("update top"));
}

TEST_F(QtMenuSystemTest, NotesAreItalicDisabledAndExplained) {
    auto note = row("Unavailable");
    // The menu font may have no italic variant. The plain font is used then, and the check below
    // compares with the font's own flag instead of true.
    auto italic = fonts().italicVariant(fonts().menuFont(0)).value_or(fonts().menuFont(0));
    note->setAttributedTitle(AttributedTitle{"Unavailable", italic, std::nullopt});
    note->setEnabled(false);
    note->setToolTip("Why it is not here.");
    auto checked = row("Current");
    checked->setState(ControlState::on);
    top->addItem(note);
    top->addItem(checked);
    QtMenuSession session(*top, 0);
    auto* action = session.topMenu()->actions()[0];
    EXPECT_EQ(action->font().italic(), italic.italic);
    EXPECT_FALSE(action->isEnabled());
    EXPECT_EQ(action->toolTip().toStdString(), "Why it is not here.");
    // Qt shows the tool tips of a menu's actions only while this property is on.
    EXPECT_TRUE(session.topMenu()->toolTipsVisible());
    EXPECT_TRUE(session.topMenu()->actions()[1]->isChecked());
    EXPECT_FALSE(action->isChecked());
}

TEST_F(QtMenuSystemTest, IconsAndBadgesAreDrawn) {
    auto withIcon = row("Pictures");
    withIcon->setImage(solidIcon(0, 160, 0));
    auto withBadge = row("Software Update…");
    withBadge->setBadge(MenuBadge::updates(3));
    top->addItem(withIcon);
    top->addItem(withBadge);
    top->addItem(row("Plain row with a longer title"));
    QtMenuSession session(*top, 0);
    auto* menu = session.topMenu();
    EXPECT_FALSE(menu->actions()[0]->icon().isNull());
    // The rows have no geometry worth reading until the menu has been laid out, so it is really
    // shown before the picture is taken.
    menu->popup(QPoint(0, 0));
    settle();
    QImage picture = menu->grab().toImage();
    auto ratio = picture.devicePixelRatio();
    // The picture is in device pixels and actionGeometry in logical ones: at a ratio of 2, a row
    // at y 20 is found at y 40.
    auto scaled = [&](QRect r) {
        return QRect(int(r.x() * ratio), int(r.y() * ratio), int(r.width() * ratio),
                     int(r.height() * ratio));
    };
    QColor badgeRed(0xE5, 0x39, 0x35);
    EXPECT_TRUE(hasColour(picture, scaled(menu->actionGeometry(menu->actions()[0])), {0, 160, 0}));
    EXPECT_TRUE(hasColour(picture, scaled(menu->actionGeometry(menu->actions()[1])), badgeRed));
    // The rows without a badge must hold no such red, or finding it in the badge's row would prove
    // nothing.
    EXPECT_FALSE(hasColour(picture, scaled(menu->actionGeometry(menu->actions()[2])), badgeRed));
    EXPECT_FALSE(hasColour(picture, scaled(menu->actionGeometry(menu->actions()[0])), badgeRed));
    // A badge that goes away leaves the row plain.
    withBadge->setBadge(std::nullopt);
    settle();
    picture = menu->grab().toImage();
    EXPECT_FALSE(hasColour(picture, scaled(menu->actionGeometry(menu->actions()[1])), badgeRed));
    menu->hide();
}

// An alternate takes the place of the row before it while exactly its modifiers are held. With
// option alone "Restart" replaces "Restart…", but "System Information" needs command as well and
// stays away.
TEST_F(QtMenuSystemTest, AlternatesSwapAsTheModifiersChange) {
    top->addItem(row("About", "a"));
    auto info = row("System Information", "a", modifier::command | modifier::option);
    info->setAlternate(true);
    top->addItem(info);
    auto restart = row("Restart…", "", 0);
    auto now = row("Restart", "", modifier::option);
    now->setAlternate(true);
    top->addItem(restart);
    top->addItem(now);
    QtMenuSession session(*top, modifier::option);
    EXPECT_THAT(texts(session.topMenu()), ElementsAre("About\tSuper+A", "Restart"));
    // Now the first pair swaps, and "Restart…" comes back, because option together with command is
    // not the mask of "Restart".
    session.setHeldModifiers(modifier::command | modifier::option);
    EXPECT_THAT(texts(session.topMenu()),
                ElementsAre("System Information\tAlt+Super+A", "Restart…"));
    session.setHeldModifiers(0);
    EXPECT_THAT(texts(session.topMenu()), ElementsAre("About\tSuper+A", "Restart…"));
    // The action must lead back to the row it shows at the moment, here "About" and not its
    // alternate.
    EXPECT_EQ(session.rowOf(session.topMenu()->actions()[0]), top->itemAtIndex(0));
}

// No events are processed between a change and its check, so changes to the rows must reach the
// open QMenu within the call itself.
TEST_F(QtMenuSystemTest, RowsChangedWhileOpenShowAtOnce) {
    auto first = row("First");
    top->addItem(first);
    QtMenuSession session(*top, 0);
    session.topMenu()->popup(QPoint(0, 0));
    settle();
    first->setTitle("Renamed");
    first->setEnabled(false);
    EXPECT_THAT(texts(session.topMenu()), ElementsAre("Renamed"));
    EXPECT_FALSE(session.topMenu()->actions()[0]->isEnabled());
    top->addItem(row("Added"));
    EXPECT_THAT(texts(session.topMenu()), ElementsAre("Renamed", "Added"));
    top->removeAllItems();
    EXPECT_TRUE(texts(session.topMenu()).empty());
    session.topMenu()->hide();
}

TEST_F(QtMenuSystemTest, ASubmenuFillsAsItOpensAndItsRowsActionRunsWhenClicked) {
    auto folder = row("Folder");
    auto submenu = Menu::make("Folder");
    auto subDelegate = std::make_shared<JournalDelegate>(journal, "sub");
    subDelegate->fill = [this](Menu& menu) {
        menu.removeAllItems();
        menu.addItem(row("Inside"));
    };
    submenu->setDelegate(subDelegate);
    submenu->addItem(MenuRow::make("Loading…"));
    folder->setSubmenu(submenu);
    folder->setAction("reveal:");
    top->addItem(folder);
    QtMenuSession session(*top, 0);
    auto* action = session.topMenu()->actions()[0];
    ASSERT_TRUE(action->menu());
    // Qt sends this signal just before a menu shows. Sending it by hand makes the delegate fill
    // the submenu without a second window.
    emit action->menu()->aboutToShow();
    EXPECT_THAT(texts(action->menu()), ElementsAre("Inside"));
    session.topMenu()->popup(QPoint(0, 0));
    settle();
    auto centre = session.topMenu()->actionGeometry(action).center();
    // The release lands on a row that has both a submenu and an action, and it has to choose the
    // row rather than only open the submenu.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(centre), QPointF(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(session.topMenu(), &release);
    EXPECT_EQ(session.chosen(), folder);
    settle();
    // The choice was known before this, but the action waits: the journal has both menus closed,
    // the submenu first, ahead of "reveal:".
    session.finish();
    EXPECT_THAT(journal.lines, ElementsAre("update top", "update sub", "close sub", "close top",
                                           "reveal: Folder flags 0"));
}

TEST_F(QtMenuSystemTest, ATypedKeyChoosesItsRowButNeverSearchesARefusingSubmenu) {
    top->addItem(row("Open", "o"));
    auto dynamic = Menu::make("Dynamic");
    // The last argument makes the delegate refuse to have its menu searched for keys, so the row
    // with "h" must not be found.
    auto refusing = std::make_shared<JournalDelegate>(journal, "dynamic", false);
    dynamic->setDelegate(refusing);
    dynamic->addItem(row("Hidden away", "h"));
    auto holder = row("Dynamic");
    holder->setSubmenu(dynamic);
    top->addItem(holder);
    QtMenuSession session(*top, 0);
    // Qt calls the Super key Meta, which stands for command in the rows' masks.
    QKeyEvent hidden(QEvent::KeyPress, Qt::Key_H, Qt::MetaModifier);
    // The event may be accepted or not; what counts is that no row was chosen, which the next line
    // checks by itself.
    EXPECT_FALSE(QApplication::sendEvent(session.topMenu(), &hidden) && session.chosen());
    EXPECT_EQ(session.chosen(), nullptr);
    QKeyEvent open(QEvent::KeyPress, Qt::Key_O, Qt::MetaModifier);
    QApplication::sendEvent(session.topMenu(), &open);
    EXPECT_EQ(session.chosen(), top->itemAtIndex(0));
    session.finish();
    // The flags carry the key held during the press, and the entry is marked "by key"; a click
    // without modifiers gives flags 0.
    EXPECT_THAT(journal.lines,
                ElementsAre("update top", "close top", "pick: Open flags 1048576 by key"));
}

TEST_F(QtMenuSystemTest, APopUpReturnsAfterTheMenusClosedAndTheActionRan) {
    top->addItem(row("Open"));
    auto* system = dynamic_cast<QtMenuSystem*>(&System::current().get<MenuSystem>());
    ASSERT_TRUE(system);
    // popUp does not return while the menu is open, so the timer is started first and fires in the
    // event loop that popUp runs.
    QTimer::singleShot(50, [&] {
        auto* session = system->openSession();
        ASSERT_TRUE(session);
        journal.lines.push_back("shown");
        session->topMenu()->actions()[0]->trigger();
    });
    top->popUp({20, 300});
    journal.lines.push_back("returned");
    EXPECT_THAT(journal.lines,
                ElementsAre("update top", "shown", "close top", "pick: Open flags 0", "returned"));
    // The session lasts only as long as the pop-up, so a pointer to it must not be kept after
    // popUp returns.
    EXPECT_EQ(system->openSession(), nullptr);
}

// Each pop-up takes on the QMenu of the one before; what it shows comes from the rows alone.
TEST_F(QtMenuSystemTest, EveryPopUpShowsTheRowsOfItsOwnRebuild) {
    auto* system = dynamic_cast<QtMenuSystem*>(&System::current().get<MenuSystem>());
    ASSERT_TRUE(system);
    auto subDelegate = std::make_shared<JournalDelegate>(journal, "sub");
    // Both fill functions read this by reference. It is also the loop variable below, so each
    // pop-up is built for its own number.
    int opening = 0;
    subDelegate->fill = [&](Menu& menu) {
        menu.removeAllItems();
        menu.addItem(row("Inside " + std::to_string(opening)));
    };
    // Openings 1, 3 and 4 give four rows with a folder in second place. Opening 2 gives three,
    // with a separator there and the icon moved from the first row to the third. Anything left
    // over from the opening before would show up in a text, icon or submenu.
    topDelegate->fill = [&](Menu& menu) {
        menu.removeAllItems();
        auto pictures = row("Pictures");
        if (opening != 2)
            pictures->setImage(solidIcon(0, 160, 0));
        menu.addItem(pictures);
        if (opening == 2) {
            menu.addItem(MenuRow::separator());
        } else {
            auto folder = row("Folder");
            auto submenu = Menu::make("Folder");
            submenu->setDelegate(subDelegate);
            submenu->addItem(MenuRow::make("Loading…"));
            folder->setSubmenu(submenu);
            menu.addItem(folder);
        }
        auto plain = row(opening == 2 ? "Plain, renamed" : "Plain");
        if (opening == 2)
            plain->setImage(solidIcon(200, 0, 0));
        menu.addItem(plain);
        if (opening != 2)
            menu.addItem(row("Only at first"));
    };
    struct Seen {
        std::vector<std::string> texts;
        std::vector<bool> icons;
        std::vector<bool> submenus;
        std::vector<std::string> inside;
        QColor plainIcon;
        bool rowsMatch = true;
        // A separator keeps nothing of the row its action showed before: Qt draws a separator
        // with a text or an icon as a titled section.
        bool separatorsBare = true;
    };
    std::vector<Seen> seen;
    for (opening = 1; opening <= 4; ++opening) {
        QTimer::singleShot(50, [&] {
            auto* session = system->openSession();
            ASSERT_TRUE(session);
            auto* menu = session->topMenu();
            Seen now;
            now.texts = texts(menu);
            for (int i = 0; i < menu->actions().size(); ++i) {
                auto* action = menu->actions()[i];
                now.icons.push_back(!action->icon().isNull());
                now.submenus.push_back(action->menu() != nullptr);
                now.rowsMatch = now.rowsMatch && session->rowOf(action) == top->itemAtIndex(i);
                if (action->isSeparator())
                    now.separatorsBare = now.separatorsBare && action->text().isEmpty() &&
                                         action->icon().isNull() && !action->isCheckable();
                if (auto* submenu = action->menu()) {
                    // Fills the submenu as an opening would. No hide follows for it, so its close
                    // is journalled after that of the top menu.
                    emit submenu->aboutToShow();
                    now.inside = texts(submenu);
                }
            }
            // The third row is the plain one in every opening, and it has an icon only in the
            // second.
            if (auto icon = menu->actions()[2]->icon(); !icon.isNull())
                now.plainIcon = icon.pixmap(16).toImage().pixelColor(8, 8);
            seen.push_back(now);
            menu->hide();
        });
        top->popUp({20, 300});
    }
    // An ASSERT inside the timer's function leaves only that function, so the count shows whether
    // all four openings were really looked at.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_THAT(seen[0].texts, ElementsAre("Pictures", "Folder", "Plain", "Only at first"));
    EXPECT_THAT(seen[1].texts, ElementsAre("Pictures", "-", "Plain, renamed"));
    EXPECT_EQ(seen[2].texts, seen[0].texts);
    EXPECT_THAT(seen[1].icons, ElementsAre(false, false, true));
    EXPECT_EQ(seen[1].plainIcon, QColor(200, 0, 0));
    EXPECT_THAT(seen[2].icons, ElementsAre(true, false, false, false));
    EXPECT_THAT(seen[1].submenus, ElementsAre(false, false, false));
    EXPECT_THAT(seen[2].submenus, ElementsAre(false, true, false, false));
    // The number proves that the submenu was filled in this opening and not kept from the first.
    EXPECT_THAT(seen[2].inside, ElementsAre("Inside 3"));
    EXPECT_EQ(seen[3].texts, seen[0].texts);
    EXPECT_THAT(seen[3].inside, ElementsAre("Inside 4"));
    for (auto& each : seen) {
        EXPECT_TRUE(each.rowsMatch);
        EXPECT_TRUE(each.separatorsBare);
    }
    // The submenu opened by hand is still open when the top menu hides.
    std::vector<std::string> withSubmenu = {"update top", "update sub", "close top", "close sub"};
    std::vector<std::string> expected = withSubmenu;
    // The second opening has no folder and so no lines from "sub".
    expected.insert(expected.end(), {"update top", "close top"});
    expected.insert(expected.end(), withSubmenu.begin(), withSubmenu.end());
    expected.insert(expected.end(), withSubmenu.begin(), withSubmenu.end());
    EXPECT_EQ(journal.lines, expected);
}

// F5 lies four after F1 in the private-use range: U+F704 plus 4 is U+F708, the bytes EF 9C 88.
// Shift and Return give an empty string, so they match no row's key.
TEST(QtKeyCharacters, KeysAreNamedAsKeyEquivalentsNameThem) {
    using platform::linux_desktop::keyEquivalentCharacters;
    EXPECT_EQ(keyEquivalentCharacters(Qt::Key_A), "a");
    EXPECT_EQ(keyEquivalentCharacters(Qt::Key_Comma), ",");
    EXPECT_EQ(keyEquivalentCharacters(Qt::Key_Escape), "\x1b");
    EXPECT_EQ(keyEquivalentCharacters(Qt::Key_F5), "\xEF\x9C\x88");
    EXPECT_EQ(keyEquivalentCharacters(Qt::Key_Shift), "");
    EXPECT_EQ(keyEquivalentCharacters(Qt::Key_Return), "");
}

// Counts the actions added to a QMenu, removed from it or changed in it.
class ActionChanges : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved ||
            event->type() == QEvent::ActionChanged)
            ++count;
        // False lets the event go on to the menu; the filter only counts.
        return false;
    }
    int count = 0;
};

// The delegate throws away and remakes all 40 rows at each opening. Following it step by step
// would mean 40 removals and 40 additions, 80 events, so the limit of 40 holds only if the result
// is compared once at the end.
TEST_F(QtMenuSystemTest, ASubmenuOpenedAgainIsRefilledOnceNotRowByRow) {
    constexpr int rows = 40;
    top->addItem(folderFilledWith(rows));
    QtMenuSession session(*top, 0);
    auto* qmenu = session.topMenu()->actions()[0]->menu();
    ASSERT_TRUE(qmenu);
    ActionChanges changes;
    qmenu->installEventFilter(&changes);
    for (int opening = 0; opening < 3; ++opening) {
        changes.count = 0;
        emit qmenu->aboutToShow();
        EXPECT_EQ(texts(qmenu).size(), std::size_t{rows}) << opening;
        // At most one action made for each row; kept actions showing the same rows stay as
        // they are.
        EXPECT_LE(changes.count, rows) << opening;
        // Ends this opening, so that the next aboutToShow counts as a new one.
        emit qmenu->aboutToHide();
    }
    qmenu->removeEventFilter(&changes);
    session.finish();
}

// A badge takes room beside its row's title: a kept QMenu measures its rows again when one
// comes, changes or goes, even with the title unchanged.
TEST_F(QtMenuSystemTest, AKeptMenuMakesRoomForABadgeThatComes) {
    auto* system = dynamic_cast<QtMenuSystem*>(&System::current().get<MenuSystem>());
    ASSERT_TRUE(system);
    std::vector<std::optional<MenuBadge>> badges = {std::nullopt, MenuBadge::updates(12345),
                                                    MenuBadge::updates(3), std::nullopt};
    std::size_t opening = 0;
    // Reads opening by reference, so each pop-up gets the next badge while title and shortcut stay
    // the same.
    topDelegate->fill = [&](Menu& menu) {
        menu.removeAllItems();
        auto update = row("Software Update…");
        update->setBadge(badges[opening]);
        menu.addItem(update);
    };
    std::vector<int> widths;
    for (; opening < badges.size(); ++opening) {
        QTimer::singleShot(50, [&] {
            auto* menu = system->openSession()->topMenu();
            // Read while the menu is open, when its width is the one really shown.
            widths.push_back(menu->width());
            menu->hide();
        });
        top->popUp({20, 300});
    }
    ASSERT_EQ(widths.size(), badges.size());
    // The widths must go narrow, widest, in between and back to the first. The last check fails if
    // room stays reserved for a badge that has gone.
    EXPECT_GT(widths[1], widths[0]);
    EXPECT_LT(widths[2], widths[1]);
    EXPECT_GT(widths[2], widths[0]);
    EXPECT_EQ(widths[3], widths[0]);
}

// A menu taller than the screen scrolls in one column, the top menu as a folder's submenu, as
// menus do on this desktop: not columns across the screen.
TEST_F(QtMenuSystemTest, AMenuTallerThanTheScreenScrollsInOneColumn) {
    auto* system = dynamic_cast<QtMenuSystem*>(&System::current().get<MenuSystem>());
    ASSERT_TRUE(system);
    constexpr int rows = 400;
    top->addItem(folderFilledWith(rows));
    for (int i = 0; i < rows; ++i)
        top->addItem(row("Row " + std::to_string(i)));
    struct Shape {
        int columns = 0;
        int height = 0;
    };
    // All rows of one column share a left edge, so the number of different edges is the number of
    // columns.
    auto shapeOf = [](QMenu* menu) {
        std::set<int> lefts;
        for (auto* action : menu->actions())
            lefts.insert(menu->actionGeometry(action).left());
        return Shape{static_cast<int>(lefts.size()), menu->height()};
    };
    Shape shownTop, shownSub;
    int screenHeight = 0;
    QTimer::singleShot(50, [&] {
        auto* menu = system->openSession()->topMenu();
        // The available height leaves out desktop panels, so it can be less than the full screen
        // height.
        screenHeight = menu->screen()->availableGeometry().height();
        shownTop = shapeOf(menu);
        auto* sub = menu->actions()[0]->menu();
        // Opening the submenu is what makes its delegate fill it; it is measured only after the
        // events have settled.
        sub->popup(QPoint(40, 0));
        settle();
        shownSub = shapeOf(sub);
        sub->hide();
        menu->hide();
    });
    top->popUp({20, 300});
    // Still zero if the timer's function never ran, in which case the shapes below would mean
    // nothing.
    ASSERT_GT(screenHeight, 0);
    for (auto& shape : {shownTop, shownSub}) {
        EXPECT_EQ(shape.columns, 1);
        EXPECT_LE(shape.height, screenHeight);
    }
}

// A menu prepared for its pop-up has its QMenu filled, laid out and given its window then; the
// pop-up that follows with the same rows changes nothing in it, and shows a row changed since.
TEST_F(QtMenuSystemTest, APreparedMenuShowsWithoutChangesToItsQMenu) {
    auto* system = dynamic_cast<QtMenuSystem*>(&System::current().get<MenuSystem>());
    ASSERT_TRUE(system);
    constexpr int rows = 30;
    for (int i = 0; i < rows; ++i)
        top->addItem(row("Row " + std::to_string(i)));
    top->prepareForPopUp();
    EXPECT_TRUE(journal.lines.empty()) << "the delegate is not asked";
    struct Seen {
        bool hadWindow = false;
        // Starts at -1, so a count that was never taken cannot pass for "no changes".
        int changes = -1;
        std::vector<std::string> texts;
        int width = 0;
    };
    // The timer reads the shown menu while popUp blocks, and the filter counts over the whole
    // pop-up, from before the delegate is asked until the menu has closed.
    auto popUp = [&] {
        Seen seen;
        QTimer::singleShot(50, [&] {
            auto* menu = system->openSession()->topMenu();
            seen.texts = texts(menu);
            seen.width = menu->width();
            menu->hide();
        });
        ActionChanges changes;
        // The kept QMenu is the one the pop-up shows: watch every QMenu made so far.
        auto menus = QApplication::topLevelWidgets();
        for (auto* widget : menus)
            if (auto* menu = qobject_cast<QMenu*>(widget)) {
                // Looked at before popUp, so a window found here can only have been made earlier,
                // by the preparation.
                seen.hadWindow = seen.hadWindow || menu->testAttribute(Qt::WA_WState_Created);
                menu->installEventFilter(&changes);
            }
        top->popUp({20, 300});
        // The counter is local to this call, so it is taken off every widget before it goes out of
        // scope.
        for (auto* widget : menus)
            widget->removeEventFilter(&changes);
        seen.changes = changes.count;
        return seen;
    };
    auto first = popUp();
    EXPECT_TRUE(first.hadWindow);
    EXPECT_EQ(first.changes, 0);
    ASSERT_EQ(first.texts.size(), std::size_t{rows});

    // Prepared first and renamed afterwards, so the pop-up finds one row out of date: one changed
    // action among 30, and a wider menu.
    top->prepareForPopUp();
    top->itemAtIndex(3)->setTitle("Renamed, with a title longer than any other row's");
    auto second = popUp();
    EXPECT_EQ(second.texts[3], "Renamed, with a title longer than any other row's");
    EXPECT_EQ(second.changes, 1);
    EXPECT_GT(second.width, first.width) << "the QMenu measured its rows again";
}

// A long menu scrolled down and closed opens again at its top, prepared or not, and a prepared
// menu lays its rows out where they belong.
TEST_F(QtMenuSystemTest, AScrolledMenuOpensAgainAtItsTop) {
    auto* system = dynamic_cast<QtMenuSystem*>(&System::current().get<MenuSystem>());
    ASSERT_TRUE(system);
    for (int i = 0; i < 400; ++i)
        top->addItem(row("Row " + std::to_string(i)));
    // The first row's top edge, read at each opening, and once more after scrolling where the
    // wheel is used.
    std::vector<int> firstTops;
    auto popUp = [&](bool scroll) {
        QTimer::singleShot(50, [&, scroll] {
            auto* menu = system->openSession()->topMenu();
            firstTops.push_back(menu->actionGeometry(menu->actions().front()).top());
            if (scroll) {
                for (int i = 0; i < 10; ++i) {
                    QPointF at(menu->width() / 2.0, menu->height() / 2.0);
                    // An angle of -120 is one notch of the wheel towards the user, so ten of these
                    // move the rows up and the first row's top gets smaller.
                    QWheelEvent wheel(at, menu->mapToGlobal(at), QPoint(), QPoint(0, -120),
                                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(menu, &wheel);
                }
                firstTops.push_back(menu->actionGeometry(menu->actions().front()).top());
            }
            menu->hide();
        });
        top->popUp({20, 300});
    };
    popUp(true);
    // Only the second pop-up is prepared. It follows a scrolled one, and so does the unprepared
    // third, which covers both ways of opening again.
    top->prepareForPopUp();
    popUp(true);
    popUp(false);
    // Two scrolled pop-ups give two values each and the last gives one. Indexes 0, 2 and 4 are the
    // openings, 1 and 3 the scrolled positions.
    ASSERT_EQ(firstTops.size(), 5u);
    EXPECT_LT(firstTops[1], firstTops[0]) << "the wheel scrolled the menu";
    EXPECT_EQ(firstTops[2], firstTops[0]);
    EXPECT_LT(firstTops[3], firstTops[0]);
    EXPECT_EQ(firstTops[4], firstTops[0]);
}
