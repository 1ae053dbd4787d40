#include "platform/linux/qt_menu_peer.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleHintReturnMask>
#include <QStyleOptionMenuItem>
#include <algorithm>
#include <cmath>
#include <xcb/xcb.h>
// xcb/xkb.h names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit

#include "platform/input/event_modifiers.h"
#include "platform/linux/qt_application.h"
#include "platform/linux/qt_fonts.h"
#include "platform/linux/qt_images.h"
#include "platform/linux/qt_key_events.h"
#include "platform/linux/qt_screens.h"
#include "platform/linux/x11_connection.h"
#include "platform/linux/x11_window_server.h"
#include "platform/system.h"
#include "platform/ui/application.h"
#include "platform/ui/menu_title.h"

namespace platform::linux_desktop {

namespace {

constexpr const char* badgeProperty = "revelaBadge";
// Set on a QMenu once one of its actions has a badge, so that the other menus' rows are measured
// and drawn without looking for one.
constexpr const char* hasBadgesProperty = "revelaHasBadges";
// The pixels an action's icon was made from, so that a kept action is given a new icon only when
// they differ.
constexpr const char* iconPixelsProperty = "revelaIconPixels";

QString toQString(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Draws a row's badge, the count in a capsule between its title and its shortcut column, and
// makes room for it.
class BadgeStyle : public QProxyStyle {
public:
    // The style option does not name its action, so the row is looked up by its text, which
    // includes the shortcut after the tab. Gives null for menus without badges.
    static QAction* actionFor(const QStyleOption* option, const QWidget* widget) {
        auto* menu = qobject_cast<const QMenu*>(widget);
        auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (!menu || !item || !menu->property(hasBadgesProperty).toBool())
            return nullptr;
        for (auto* action : menu->actions())
            if (action->property(badgeProperty).isValid() && action->text() == item->text)
                return action;
        return nullptr;
    }
    static QString badgeText(QAction* action) {
        return QString::number(action->property(badgeProperty).toLongLong());
    }
    // The height is added to the width to leave space for the round ends: text 7 wide and 16 high
    // gives 23 by 16.
    static QSize capsuleSize(const QFontMetrics& metrics, const QString& text) {
        int height = metrics.height();
        return {metrics.horizontalAdvance(text) + height, height};
    }

    // A menu taller than the screen scrolls in one column with arrows at its ends, as menus do
    // on this desktop, rather than spreading its rows in columns across the screen.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override {
        auto base = QProxyStyle::sizeFromContents(type, option, size, widget);
        if (type != CT_MenuItem)
            return base;
        // The 12 extra pixels keep the capsule apart from its neighbours.
        if (auto* action = actionFor(option, widget))
            base.rwidth() += capsuleSize(option->fontMetrics, badgeText(action)).width() + 12;
        return base;
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // The ordinary row is drawn first, so the capsule lies on top of its background and
        // highlight.
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_MenuItem)
            return;
        auto* action = actionFor(option, widget);
        if (!action)
            return;
        auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        auto text = badgeText(action);
        auto capsule = capsuleSize(option->fontMetrics, text);
        int arrow =
            item->menuItemType == QStyleOptionMenuItem::SubMenu ? option->fontMetrics.height() : 0;
        // The capsule is placed from the right edge inwards: an edge at 299, no arrow and a
        // shortcut column of 40 put its right side at 251.
        int right = option->rect.right() - 8 - arrow - item->reservedShortcutWidth;
        QRect box(right - capsule.width(), option->rect.center().y() - capsule.height() / 2 + 1,
                  capsule.width(), capsule.height() - 2);
        // The painter goes on to draw other things, so its pen and render hints are restored
        // afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(box, box.height() / 2.0, box.height() / 2.0);
        painter->fillPath(path, QColor(0xE5, 0x39, 0x35));
        painter->setPen(Qt::white);
        painter->drawText(box, Qt::AlignCenter, text);
        painter->restore();
    }
};

// A QMenu that lays its rows out again on a resize only when something may have moved them.
// QMenu measures every row at each resize, and showing a menu resizes it once more, so a menu
// laid out before its pop-up would be measured twice.
class SteadyMenu : public QMenu {
public:
    using QMenu::QMenu;

    QSize sizeHint() const override {
        auto size = QMenu::sizeHint();
        laidOut_ = true;
        return size;
    }

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::ScreenChangeInternal)
            laidOut_ = false;
        if (event->type() != QEvent::Resize)
            return QMenu::event(event);
        if (!laidOut_) {
            bool handled = QMenu::event(event);
            laidOut_ = true;
            return handled;
        }
        QStyleHintReturnMask mask;
        QStyleOption option;
        option.initFrom(this);
        if (style()->styleHint(QStyle::SH_Menu_Mask, &option, this, &mask))
            setMask(mask.region);
        return QWidget::event(event);
    }
    void actionEvent(QActionEvent* event) override {
        laidOut_ = false;
        QMenu::actionEvent(event);
    }
    void changeEvent(QEvent* event) override {
        laidOut_ = false;
        QMenu::changeEvent(event);
    }

private:
    mutable bool laidOut_ = false;
};

} // namespace

// Escape gives U+001B, and F1 to F15 count up from U+F704, so F3 gives U+F706. Qt numbers keys
// such as the arrows above the Unicode range, so they give an empty string, as do space and
// surrogates.
std::string keyEquivalentCharacters(int qtKey) {
    auto utf8 = [](char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); };
    if (qtKey == Qt::Key_Escape)
        return utf8(0x1B);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F15)
        return utf8(static_cast<char32_t>(0xF704 + (qtKey - Qt::Key_F1)));
    // Qt names a printable key by its character, a letter in upper case.
    if (qtKey > 0x20 && qtKey < 0x110000 && !(qtKey >= 0xD800 && qtKey < 0xE000))
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(&qtKey), 1)
            .toLower()
            .toStdString();
    return {};
}

// One open menu: its QMenu, one QAction per group of a row and its alternates.
class QtMenuSession::Peer : public MenuPeer {
public:
    // Registers with the menu so that later changes to its rows arrive here. keep holds a submenu
    // alive while its peer exists; it can be null for the top menu, which is then only referenced.
    Peer(QtMenuSession& session, QMenu* qmenu, std::shared_ptr<Menu> keep, Menu& menu)
        : session_(session), qmenu_(qmenu), keep_(std::move(keep)), menu_(menu) {
        menu_.setPeer(this);
    }
    ~Peer() override {
        // Another peer may have registered with the menu since, and its registration must stay.
        if (menu_.peer() == this)
            menu_.setPeer(nullptr);
    }

    Menu& menu() { return menu_; }
    QMenu* qmenu() { return qmenu_; }
    bool isOpen = false;

    // A hidden menu is made anew from its rows as it shows, so that a delegate refilling it then
    // does not rebuild the QMenu at every row.
    void rowsChanged(Menu&) override {
        if (isOpen)
            fill();
    }
    void rowChanged(Menu&, MenuRow& row) override {
        for (std::size_t i = 0; i < groups_.size(); ++i)
            for (auto& member : groups_[i].rows)
                if (member.get() == &row) {
                    show(i, true);
                    return;
                }
    }

    // Shows the rows in the QMenu's actions, those it has kept and more as needed: only what
    // differs is set, since every change makes the QMenu lay out all of its rows again. An action
    // that showed the same rows, unchanged since, is left as it is.
    void fill(std::vector<ShownGroup> before = {}) {
        session_.dropPeersBelow(qmenu_);
        groups_.clear();
        qmenu_->setToolTipsVisible(true);
        qmenu_->setProperty(hasBadgesProperty, false);
        auto grouped = alternateGroups(menu_);
        auto kept = qmenu_->actions();
        for (auto i = static_cast<qsizetype>(grouped.size()); i < kept.size(); ++i)
            drop(kept[i]);
        groups_.reserve(grouped.size());
        for (auto& rows : grouped) {
            Group group;
            group.rows = std::move(rows);
            auto index = static_cast<qsizetype>(groups_.size());
            bool added = index >= kept.size();
            group.action = added ? new QAction(qmenu_) : kept[index];
            if (!added && static_cast<std::size_t>(index) < before.size() &&
                showsAlready(before[static_cast<std::size_t>(index)], group)) {
                group.shown = std::move(before[static_cast<std::size_t>(index)].shown);
                group.revisions = std::move(before[static_cast<std::size_t>(index)].revisions);
                group.submenu = group.action->menu();
                group.submenuOf = group.shown->submenu();
                if (group.shown->badge() && group.shown->badge()->count > 0)
                    qmenu_->setProperty(hasBadgesProperty, true);
                groups_.push_back(std::move(group));
                continue;
            }
            bool separator = group.rows.front()->isSeparator();
            if (separator && group.action->menu())
                dropSubmenu(group.action);
            group.action->setSeparator(separator);
            group.submenu = group.action->menu();
            group.action->setData(static_cast<qulonglong>(index));
            groups_.push_back(std::move(group));
            show(groups_.size() - 1, true);
            // A new action joins the QMenu once it shows its row: the QMenu hears of it once.
            if (added)
                qmenu_->addAction(groups_.back().action);
        }
    }

    // What the groups show, for the QMenu's next pop-up.
    std::vector<ShownGroup> takeShown() {
        std::vector<ShownGroup> shown;
        shown.reserve(groups_.size());
        for (auto& group : groups_)
            shown.push_back(
                {std::move(group.rows), std::move(group.revisions), std::move(group.shown)});
        groups_.clear();
        return shown;
    }

    // Shows the group's row for the keys held now.
    void show(std::size_t index, bool force) {
        auto& group = groups_[index];
        const auto& row = shownRow(group.rows, session_.heldModifiers());
        if (!force && row == group.shown)
            return;
        group.shown = row;
        group.revisions.clear();
        for (auto& member : group.rows)
            group.revisions.push_back(member->revision());
        auto* action = group.action;
        if (row->isSeparator()) {
            // A kept action keeps the last row's title and icon, and Qt draws a separator with
            // either as a titled section.
            if (!action->text().isEmpty())
                action->setText({});
            showIcon(*action, QImage());
            action->setCheckable(false);
            showBadge(*action, QVariant());
            return;
        }
        auto parts = menuTitleParts(*row);
        auto text = toQString(escapedMnemonics(parts.label));
        if (!parts.shortcut.empty())
            text += "\t" + toQString(parts.shortcut);
        if (action->text() != text)
            action->setText(text);
        action->setEnabled(row->isEnabled());
        QFont font = QApplication::font("QMenu");
        if (row->attributedTitle())
            font = toQFont(row->attributedTitle()->font);
        if (action->font() != font || action->font().resolveMask() != font.resolveMask())
            action->setFont(font);
        showIcon(*action, row->image() ? toQImage(*row->image()) : QImage());
        auto toolTip = row->toolTip() ? toQString(*row->toolTip()) : QString();
        if (action->toolTip() != toolTip)
            action->setToolTip(toolTip);
        action->setCheckable(row->state() != ControlState::off);
        action->setChecked(row->state() != ControlState::off);
        QVariant badge;
        if (row->badge() && row->badge()->count > 0) {
            badge = static_cast<qlonglong>(row->badge()->count);
            qmenu_->setProperty(hasBadgesProperty, true);
        }
        showBadge(*action, badge);
        if (row->submenu()) {
            if (!group.submenu) {
                group.submenu = session_.makeQMenu(qmenu_);
                action->setMenu(group.submenu);
            } else if (group.submenuOf != row->submenu()) {
                // The QMenu shows the new menu once it opens and fills.
                session_.dropPeers(group.submenu, true);
            }
            group.submenuOf = row->submenu();
        } else if (group.submenu) {
            dropSubmenu(action);
            group.submenu = nullptr;
            group.submenuOf.reset();
        }
    }

    static void showIcon(QAction& action, const QImage& pixels) {
        auto shown = action.property(iconPixelsProperty).value<QImage>();
        if (shown.isNull() && pixels.isNull())
            return;
        if (shown == pixels && shown.devicePixelRatio() == pixels.devicePixelRatio())
            return;
        action.setIcon(pixels.isNull() ? QIcon() : QIcon(QPixmap::fromImage(pixels)));
        action.setProperty(iconPixelsProperty, pixels);
    }

    // The badge is drawn from a property, which Qt does not watch: the QMenu is told, as of any
    // change of the action, so that it measures its rows again.
    void showBadge(QAction& action, const QVariant& badge) {
        if (action.property(badgeProperty) == badge)
            return;
        action.setProperty(badgeProperty, badge);
        QActionEvent changed(QEvent::ActionChanged, &action);
        QCoreApplication::sendEvent(qmenu_, &changed);
    }

    // The action's submenu goes, with the peers of the menus shown in it.
    void dropSubmenu(QAction* action) {
        auto* submenu = action->menu();
        session_.dropPeers(submenu, true);
        action->setMenu(nullptr);
        submenu->deleteLater();
    }

    // A kept action no row needs goes, with its submenu.
    void drop(QAction* action) {
        if (action->menu())
            dropSubmenu(action);
        qmenu_->removeAction(action);
        if (action->parent() == qmenu_)
            delete action;
    }

    void refresh() {
        for (std::size_t i = 0; i < groups_.size(); ++i)
            show(i, false);
    }

    // Gives the row shown at the moment, so a click while Alt swaps the row chooses the alternate.
    std::shared_ptr<MenuRow> rowOf(const QAction* action) const {
        for (auto& group : groups_)
            if (group.action == action)
                return group.shown;
        return nullptr;
    }
    // The menu of the row whose action opens the QMenu.
    std::shared_ptr<Menu> submenuOf(const QMenu* submenu) const {
        for (auto& group : groups_)
            if (group.submenu == submenu)
                return group.submenuOf;
        return nullptr;
    }

private:
    struct Group {
        std::vector<std::shared_ptr<MenuRow>> rows;
        std::vector<std::uint64_t> revisions;
        std::shared_ptr<MenuRow> shown;
        QAction* action = nullptr;
        QMenu* submenu = nullptr;
        std::shared_ptr<Menu> submenuOf;
    };

    // Whether the action shows the group already: the same rows, none changed since, and the
    // same one of them for the keys held now.
    bool showsAlready(const ShownGroup& before, const Group& group) const {
        if (!before.shown || before.rows.size() != group.rows.size() ||
            before.revisions.size() != group.rows.size())
            return false;
        for (std::size_t i = 0; i < group.rows.size(); ++i)
            if (before.rows[i] != group.rows[i] || before.revisions[i] != group.rows[i]->revision())
                return false;
        return shownRow(group.rows, session_.heldModifiers()) == before.shown;
    }

    QtMenuSession& session_;
    QMenu* qmenu_;
    std::shared_ptr<Menu> keep_;
    Menu& menu_;
    std::vector<Group> groups_;
};

QtMenuSession::QtMenuSession(Menu& menu, std::uint64_t heldModifiers)
    : QtMenuSession(menu, heldModifiers, *makeStyle().release(), {}) {
    ownStyle_.reset(style_);
}

QtMenuSession::QtMenuSession(Menu& menu, std::uint64_t heldModifiers, QProxyStyle& style,
                             KeptMenu kept, bool update)
    : top_(menu), held_(heldModifiers), style_(&style) {
    if (kept.qmenu) {
        topMenu_ = std::move(kept.qmenu);
        attach(topMenu_.get());
        for (auto* submenu : topMenu_->findChildren<QMenu*>())
            attach(submenu);
    } else {
        topMenu_.reset(makeQMenu(nullptr));
        kept.shown.clear();
    }
    if (auto delegate = top_.delegate(); delegate && update)
        delegate->menuNeedsUpdate(top_);
    auto& peer = peerFor(topMenu_.get(), top_.weak_from_this().lock());
    peer.fill(std::move(kept.shown));
    peer.isOpen = true;
    connect(topMenu_.get(), &QMenu::triggered, this, [this](QAction* action) {
        if (auto row = rowOf(action); row && !chosen_)
            choose(row, Event::click(application().modifierFlags() | held_));
    });
}

QtMenuSession::~QtMenuSession() {
    // The peers hold plain pointers to the QMenus, and the QMenus use the style without owning it,
    // so they are released in this order.
    peers_.clear();
    // Its QMenus go before the style they are drawn in.
    topMenu_.reset();
}

std::unique_ptr<QProxyStyle> QtMenuSession::makeStyle() {
    return std::make_unique<BadgeStyle>();
}

QMenu* QtMenuSession::makeQMenu(QMenu* parent) {
    auto* qmenu = new SteadyMenu(parent);
    qmenu->setStyle(style_);
    attach(qmenu);
    return qmenu;
}

void QtMenuSession::attach(QMenu* qmenu) {
    qmenu->installEventFilter(this);
    if (qmenu != topMenu_.get() && qmenu->parent())
        connect(qmenu, &QMenu::aboutToShow, this, [this, qmenu] { submenuAboutToShow(qmenu); });
    connect(qmenu, &QMenu::aboutToHide, this, [this, qmenu] { menuAboutToHide(qmenu); });
}

void QtMenuSession::detachAll() {
    if (!topMenu_)
        return;
    auto menus = topMenu_->findChildren<QMenu*>();
    menus.push_back(topMenu_.get());
    for (auto* qmenu : menus) {
        qmenu->removeEventFilter(this);
        disconnect(qmenu, nullptr, this, nullptr);
    }
}

void QtMenuSession::prepareTopMenu() {
    topMenu_->ensurePolished();
    // The rows' layout, which showing reuses while no row changes.
    topMenu_->adjustSize();
    static_cast<void>(topMenu_->winId());
}

KeptMenu QtMenuSession::takeTopMenu() {
    KeptMenu kept;
    if (auto it = peers_.find(topMenu_.get()); it != peers_.end() && &it->second->menu() == &top_)
        kept.shown = it->second->takeShown();
    peers_.clear();
    detachAll();
    kept.qmenu = std::move(topMenu_);
    return kept;
}

QtMenuSession::Peer& QtMenuSession::peerFor(QMenu* qmenu, std::shared_ptr<Menu> menu) {
    auto& slot = peers_[qmenu];
    // A null menu stands for the top one. An existing peer is reused only if it serves the same
    // menu; otherwise the new one registers before the old one is destroyed.
    auto* raw = menu ? menu.get() : &top_;
    if (!slot || &slot->menu() != raw)
        slot = std::make_unique<Peer>(*this, qmenu, std::move(menu), *raw);
    return *slot;
}

QMenu* QtMenuSession::topMenu() const {
    return topMenu_.get();
}

QMenu* QtMenuSession::qmenuOf(const Menu& menu) const {
    for (auto& [qmenu, peer] : peers_)
        if (&peer->menu() == &menu)
            return qmenu;
    return nullptr;
}

std::shared_ptr<MenuRow> QtMenuSession::rowOf(const QAction* action) const {
    for (auto& [qmenu, peer] : peers_)
        if (auto row = peer->rowOf(action))
            return row;
    return nullptr;
}

void QtMenuSession::submenuAboutToShow(QMenu* qmenu) {
    std::shared_ptr<Menu> menu;
    // The search ends before the delegate is called or a peer is added, since both can change the
    // map. The shared pointer keeps the menu alive meanwhile.
    for (auto& [owner, peer] : peers_)
        if (auto found = peer->submenuOf(qmenu))
            menu = found;
    if (!menu)
        return;
    if (auto delegate = menu->delegate())
        delegate->menuNeedsUpdate(*menu);
    auto& peer = peerFor(qmenu, menu);
    peer.fill();
    peer.isOpen = true;
}

void QtMenuSession::menuAboutToHide(QMenu* qmenu) {
    auto it = peers_.find(qmenu);
    // closeOpenPeers may have reported this close already, and then the flag is off and the
    // delegate is not told twice.
    if (it == peers_.end() || !it->second->isOpen)
        return;
    it->second->isOpen = false;
    auto& menu = it->second->menu();
    if (auto delegate = menu.delegate())
        delegate->menuDidClose(menu);
}

void QtMenuSession::dropPeersBelow(QMenu* qmenu) {
    dropPeers(qmenu, false);
}

void QtMenuSession::dropPeers(QMenu* qmenu, bool includingItself) {
    for (auto it = peers_.begin(); it != peers_.end();) {
        auto* candidate = it->first;
        bool below = false;
        // Walks up the QObject parents, so submenus at greater depths count as below too.
        for (QObject* parent = candidate->parent(); parent; parent = parent->parent())
            if (parent == qmenu)
                below = true;
        if (below || (includingItself && candidate == qmenu)) {
            // An open menu's delegate hears of the close before its peer disappears.
            if (it->second->isOpen) {
                it->second->isOpen = false;
                if (auto delegate = it->second->menu().delegate())
                    delegate->menuDidClose(it->second->menu());
            }
            it = peers_.erase(it);
        } else {
            ++it;
        }
    }
}

void QtMenuSession::setHeldModifiers(std::uint64_t flags) {
    // Bits that do not matter to key equivalents are masked off, so a change in only those redraws
    // nothing.
    flags &= event_modifier::keyEquivalentMask;
    if (flags == held_)
        return;
    held_ = flags;
    for (auto& [qmenu, peer] : peers_)
        peer->refresh();
}

void QtMenuSession::choose(const std::shared_ptr<MenuRow>& row, Event event) {
    // A disabled row or separator leaves the menus open.
    if (!row || !row->isEnabled() || row->isSeparator())
        return;
    // The choice is stored before the menus close, because closing lets exec return and finish
    // reads it.
    chosen_ = row;
    chosenEvent_ = std::move(event);
    closeMenus();
}

namespace {
// Counts the object itself and its ancestors: the top QMenu gives 1 and its direct submenu 2.
int depthOf(QObject* object) {
    int depth = 0;
    for (; object; object = object->parent())
        ++depth;
    return depth;
}
} // namespace

void QtMenuSession::closeMenus() {
    // The delegates are told first, which clears the open flags, so the hide signals that follow
    // stay silent.
    closeOpenPeers();
    // The visible menus are collected before one is hidden, so that the handlers run by hiding
    // cannot disturb the loop over the map.
    std::vector<QMenu*> shown;
    for (auto& [qmenu, peer] : peers_)
        if (qmenu->isVisible())
            shown.push_back(qmenu);
    std::sort(shown.begin(), shown.end(),
              [](QMenu* a, QMenu* b) { return depthOf(a) > depthOf(b); });
    for (auto* qmenu : shown)
        qmenu->hide();
    topMenu_->close();
}

void QtMenuSession::closeOpenPeers() {
    // The deepest first, as the user's choice closes them.
    std::vector<Peer*> open;
    for (auto& [qmenu, peer] : peers_)
        if (peer->isOpen)
            open.push_back(peer.get());
    std::sort(open.begin(), open.end(),
              [](Peer* a, Peer* b) { return depthOf(a->qmenu()) > depthOf(b->qmenu()); });
    for (auto* peer : open) {
        // Cleared before the call, so that a hide caused by the delegate does not report the close
        // again.
        peer->isOpen = false;
        if (auto delegate = peer->menu().delegate())
            delegate->menuDidClose(peer->menu());
    }
}

// Returning true keeps the event from the QMenu; false lets it handle the event as usual, such as
// arrow keys and clicks on plain rows.
bool QtMenuSession::eventFilter(QObject* watched, QEvent* event) {
    auto* qmenu = qobject_cast<QMenu*>(watched);
    if (!qmenu)
        return false;
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        // A modifier alone only swaps alternates; QMenu would close on Alt.
        switch (key->key()) {
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_Control:
        case Qt::Key_Shift:
            return true;
        default:
            break;
        }
        if (event->type() == QEvent::KeyPress)
            return handleKey(qmenu, key);
    }
    if (event->type() == QEvent::MouseButtonRelease)
        return handleRelease(qmenu, static_cast<QMouseEvent*>(event));
    return false;
}

bool QtMenuSession::handleKey(QMenu*, QKeyEvent* key) {
    auto characters = keyEquivalentCharacters(key->key());
    if (characters.empty())
        return false;
    auto flags = application().modifierFlags() | modifiersOfQt(key->modifiers());
    auto typed = Event::key(std::move(characters), flags);
    // The search starts at the top menu whichever QMenu received the key, so a shortcut in an
    // unopened submenu works too. A key without a match goes back to the QMenu.
    auto row = rowForKeyEquivalent(top_, typed);
    if (!row)
        return false;
    choose(row, typed);
    return true;
}

bool QtMenuSession::handleRelease(QMenu* qmenu, QMouseEvent* mouse) {
    // QMenu opens a row's submenu when the row is clicked; a row that also has an action runs it.
    auto* action = qmenu->actionAt(mouse->position().toPoint());
    // Rows without a submenu are left to QMenu, whose triggered signal leads to the same choose.
    if (!action || !action->menu())
        return false;
    auto row = rowOf(action);
    if (!row || row->action().empty() || !row->isEnabled())
        return false;
    choose(row, Event::click(application().modifierFlags() | modifiersOfQt(mouse->modifiers())));
    return true;
}

void QtMenuSession::run(QPoint position) {
    // Blocks in a nested event loop until the menu closes, whether a row was chosen or not.
    topMenu_->exec(position);
    finish();
}

void QtMenuSession::finish() {
    // A second call does nothing, so the action runs at most once for a session.
    if (finished_)
        return;
    finished_ = true;
    closeOpenPeers();
    // The menus are gone from the screen; their rows stop reaching them.
    peers_.clear();
    // The action comes last and may itself open another pop-up, because this session has closed
    // its menus and let go of its rows by then.
    if (auto row = std::move(chosen_))
        performRowAction(*row, chosenEvent_);
}

// Follows the keyboard's modifier state from XKB state notifications on Qt's connection: an
// open menu receives key presses, but on some servers not the release of Alt, nor Super at all.
class QtMenuSystem::XkbFilter : public QAbstractNativeEventFilter {
public:
    explicit XkbFilter(QtMenuSystem& system) : system_(system) {
        if (auto* connection = qtX11Connection())
            if (auto* reply = xcb_get_extension_data(connection, &xcb_xkb_id);
                reply && reply->present)
                xkbEvent_ = reply->first_event;
        // Without an X connection or the extension the number stays at -1, no filter is installed,
        // and the destructor removes none.
        if (xkbEvent_ >= 0)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~XkbFilter() override {
        if (xkbEvent_ >= 0 && QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        // The top bit only marks events sent by another client, so it is masked off before the
        // comparison.
        if ((event->response_type & 0x7F) != xkbEvent_)
            return false;
        // The XKB event's own type follows the response type.
        if (event->pad0 != XCB_XKB_STATE_NOTIFY)
            return false;
        auto* state = reinterpret_cast<xcb_xkb_state_notify_event_t*>(event);
        system_.heldModifiersChanged(modifiersOfXState(state->mods));
        // The event is only observed; Qt needs it for its own keyboard state.
        return false;
    }

private:
    QtMenuSystem& system_;
    int xkbEvent_ = -1;
};

QtMenuSystem::QtMenuSystem()
    : filter_(std::make_unique<XkbFilter>(*this)), style_(QtMenuSession::makeStyle()) {}

QtMenuSystem::~QtMenuSystem() {
    // Widgets outliving the application can no longer be destroyed.
    if (!QCoreApplication::instance())
        for (auto& [menu, kept] : kept_)
            static_cast<void>(kept.qmenu.release());
    kept_.clear();
}

void QtMenuSystem::heldModifiersChanged(std::uint64_t flags) {
    // Between pop-ups there is no session, and the change is dropped; the next one reads the held
    // keys when it starts.
    if (open_)
        open_->setHeldModifiers(flags);
}

KeptMenu QtMenuSystem::take(const Menu& menu) {
    KeptMenu kept;
    auto found = std::find_if(kept_.begin(), kept_.end(),
                              [&](const auto& entry) { return entry.first == &menu; });
    if (found != kept_.end()) {
        kept = std::move(found->second);
        kept_.erase(found);
    }
    return kept;
}

void QtMenuSystem::keep(const Menu& menu, KeptMenu kept) {
    // The status item's menu and the overlay's: the menus opened again and again.
    constexpr std::size_t keptMenus = 2;
    // A menu popped up within this pop-up may have kept a QMenu for the same menu meanwhile.
    std::erase_if(kept_, [&](const auto& entry) { return entry.first == &menu; });
    kept_.emplace_back(&menu, std::move(kept));
    if (kept_.size() > keptMenus)
        kept_.erase(kept_.begin());
}

void QtMenuSystem::prepare(Menu& menu) {
    // A menu showing now is as ready as it gets.
    if (open_ && open_->qmenuOf(menu))
        return;
    QtMenuSession session(menu, application().modifierFlags(), *style_, take(menu), false);
    session.prepareTopMenu();
    keep(menu, session.takeTopMenu());
}

void QtMenuSystem::popUp(Menu& menu, Point location) {
    auto* previous = open_;
    QtMenuSession session(menu, application().modifierFlags(), *style_, take(menu));
    open_ = &session;
    auto rect = desktop::fromScreen({location.x, location.y, 0, 0});
    Point at{rect.x, rect.y};
    if (auto* server = System::current().find<X11WindowServer>())
        at = server->menuOrigin(at);
    session.run(QPoint(static_cast<int>(std::lround(at.x)), static_cast<int>(std::lround(at.y))));
    open_ = previous;
    keep(menu, session.takeTopMenu());
}

} // namespace platform::linux_desktop
