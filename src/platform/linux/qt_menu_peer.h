#pragma once

#include <QObject>
#include <QPoint>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/event.h"
#include "platform/ui/menu.h"

class QAction;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QProxyStyle;

namespace platform::linux_desktop {

class QtMenuSession;

// What one action of a QMenu shows: a group of a row and its alternates, as they were when it
// was shown. Kept with the QMenu between pop-ups, so that the rows stay alive and a row met
// again is known by its address and revision.
struct ShownGroup {
    std::vector<std::shared_ptr<MenuRow>> rows;
    std::vector<std::uint64_t> revisions;
    std::shared_ptr<MenuRow> shown;
};

// A menu's top QMenu, with its submenus' QMenus, kept for the menu's next pop-up.
struct KeptMenu {
    std::unique_ptr<QMenu> qmenu;
    std::vector<ShownGroup> shown;
};

// Menus as QMenus. A pop-up runs QMenu::exec; the chosen row's action runs once every menu has
// closed, before the pop-up returns. The QMenus of the last menus shown are kept for their next
// pop-up, which fills them anew from the rows: only what differs is changed, so an unchanged
// menu is neither laid out nor given a window again. A menu prepared for its pop-up gets its
// QMenu filled, laid out and given its window then.
class QtMenuSystem : public MenuSystem {
public:
    QtMenuSystem();
    ~QtMenuSystem() override;

    void popUp(Menu& menu, Point location) override;
    void prepare(Menu& menu) override;

    // The pop-up open now, if any.
    QtMenuSession* openSession() const { return open_; }
    // The modifier keys changed (from the X server's keyboard state): alternates swap.
    void heldModifiersChanged(std::uint64_t flags);

private:
    class XkbFilter;
    std::unique_ptr<XkbFilter> filter_;
    QtMenuSession* open_ = nullptr;
    std::unique_ptr<QProxyStyle> style_;
    KeptMenu take(const Menu& menu);
    void keep(const Menu& menu, KeptMenu kept);

    // The QMenus kept, by the menu they showed, the latest last.
    std::vector<std::pair<const Menu*, KeptMenu>> kept_;
};

// One pop-up of a menu: its QMenu and those of the submenus opened from it, each filled from its
// menu's rows as it opens and kept up to date while it shows. Qt has no alternates, so each group
// of a row and its alternates is one QAction showing the row for the keys held.
class QtMenuSession : public QObject {
public:
    // Updates the menu (its delegate) and makes its QMenu, not yet shown.
    QtMenuSession(Menu& menu, std::uint64_t heldModifiers);
    // The same with the QMenu of an earlier pop-up (or a new one when it has none), drawn in the
    // style that QMenu was made with; without update the delegate is not asked.
    QtMenuSession(Menu& menu, std::uint64_t heldModifiers, QProxyStyle& style, KeptMenu kept,
                  bool update = true);
    ~QtMenuSession() override;
    // The style of the session's QMenus: a row's badge between its title and its shortcut, and
    // one scrolling column for a menu taller than the screen.
    static std::unique_ptr<QProxyStyle> makeStyle();

    QMenu* topMenu() const;
    // Shows the menu at the point (Qt's coordinates) until it closes, then tells every delegate
    // and runs the chosen row's action.
    void run(QPoint position);

    void setHeldModifiers(std::uint64_t flags);
    std::uint64_t heldModifiers() const { return held_; }
    // The row an action of one of the session's QMenus shows now.
    std::shared_ptr<MenuRow> rowOf(const QAction* action) const;
    // The QMenu showing the menu, when it has one.
    QMenu* qmenuOf(const Menu& menu) const;

    // As a choice in the menu: closes every menu, then the row's action runs with the event.
    void choose(const std::shared_ptr<MenuRow>& row, Event event);
    // The row chosen and its event, until run() performs it.
    const std::shared_ptr<MenuRow>& chosen() const { return chosen_; }
    // Ends the pop-up: tells every open menu's delegate it closed, then runs the chosen action.
    void finish();
    // Lays the top QMenu out and gives it its window, as showing it would.
    void prepareTopMenu();
    // The top QMenu with its submenus' QMenus, no longer tied to the session, for the menu's next
    // pop-up; empty once taken.
    KeptMenu takeTopMenu();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Peer;
    QMenu* makeQMenu(QMenu* parent);
    void attach(QMenu* qmenu);
    void detachAll();
    void closeMenus();
    void closeOpenPeers();
    Peer& peerFor(QMenu* qmenu, std::shared_ptr<Menu> menu);
    void submenuAboutToShow(QMenu* qmenu);
    void menuAboutToHide(QMenu* qmenu);
    void dropPeersBelow(QMenu* qmenu);
    void dropPeers(QMenu* qmenu, bool includingItself);
    bool handleKey(QMenu* qmenu, QKeyEvent* key);
    bool handleRelease(QMenu* qmenu, QMouseEvent* mouse);

    Menu& top_;
    std::uint64_t held_;
    std::unique_ptr<QProxyStyle> ownStyle_;
    QProxyStyle* style_;
    std::unique_ptr<QMenu> topMenu_;
    std::map<QMenu*, std::unique_ptr<Peer>> peers_;
    std::shared_ptr<MenuRow> chosen_;
    Event chosenEvent_;
    bool finished_ = false;
};

// What a key types with no modifier held, as key equivalents name it; empty for none.
std::string keyEquivalentCharacters(int qtKey);

} // namespace platform::linux_desktop
