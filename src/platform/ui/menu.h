#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "platform/ui/event.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"

namespace platform {

class Menu;
class MenuRow;
class View;

// Answers the actions that rows and other controls send: a selector name such as "invoke:", with
// the sender.
class ActionTarget {
public:
    virtual ~ActionTarget() = default;
    // Performs the action; false when this target does not answer it.
    virtual bool performAction(std::string_view action, MenuRow* sender) = 0;
};

// Hears of a menu's life. A menu holds its delegate weakly.
class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    // The menu is about to show (or to be searched for a key equivalent): fill it now.
    virtual void menuNeedsUpdate(Menu& menu) { (void)menu; }
    virtual void menuDidClose(Menu& menu) { (void)menu; }
    // Asked before a typed key equivalent is looked for in the menu. False: the menu holds none,
    // and it is neither updated nor searched.
    virtual bool menuHasKeyEquivalent(Menu& menu, const Event& event) {
        (void)menu;
        (void)event;
        return true;
    }
};

enum class ControlState { mixed = -1, off = 0, on = 1 };

// A row title with attributes: its font and at most one right-aligned tab stop, which lines up
// the text after the title's tab character.
struct AttributedTitle {
    std::string text;
    Font font;
    std::optional<double> rightTabStop;
    friend bool operator==(const AttributedTitle&, const AttributedTitle&) = default;
};

// A count drawn at the row's trailing end.
struct MenuBadge {
    std::int64_t count = 0;
    static MenuBadge updates(std::int64_t count) { return {count}; }
    friend bool operator==(const MenuBadge&, const MenuBadge&) = default;
};

// Realises a menu while it is shown: told of every change so that an open menu shows it at once.
class MenuPeer {
public:
    virtual ~MenuPeer() = default;
    // Rows were added or removed.
    virtual void rowsChanged(Menu& menu) = 0;
    virtual void rowChanged(Menu& menu, MenuRow& row) = 0;
};

// One row of a menu: plain data that the program sets and the system's peer shows. A row owns its
// submenu and its represented object; it holds its target weakly.
class MenuRow {
public:
    explicit MenuRow(std::string title = {}, std::string action = {},
                     std::string keyEquivalent = {});
    ~MenuRow();
    MenuRow(const MenuRow&) = delete;
    MenuRow& operator=(const MenuRow&) = delete;

    static std::shared_ptr<MenuRow> make(std::string title = {}, std::string action = {},
                                         std::string keyEquivalent = {});
    static std::shared_ptr<MenuRow> separator();
    bool isSeparator() const { return separator_; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::optional<AttributedTitle>& attributedTitle() const { return attributedTitle_; }
    void setAttributedTitle(std::optional<AttributedTitle> title);
    // The text shown: the attributed title's when there is one, else the title.
    const std::string& displayedText() const;

    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image);

    // One character (UTF-8), or empty for none.
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string keyEquivalent);
    // event_modifier bits; Command alone by default.
    std::uint64_t keyEquivalentModifierMask() const { return keyEquivalentModifierMask_; }
    void setKeyEquivalentModifierMask(std::uint64_t mask);
    // Shown in place of the row before it, sharing its key equivalent, while the alternate's
    // modifiers are held.
    bool isAlternate() const { return alternate_; }
    void setAlternate(bool alternate);

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    ControlState state() const { return state_; }
    void setState(ControlState state);
    const std::optional<std::string>& toolTip() const { return toolTip_; }
    void setToolTip(std::optional<std::string> toolTip);
    const std::optional<MenuBadge>& badge() const { return badge_; }
    void setBadge(std::optional<MenuBadge> badge);

    const std::shared_ptr<Menu>& submenu() const { return submenu_; }
    bool hasSubmenu() const { return submenu_ != nullptr; }
    void setSubmenu(std::shared_ptr<Menu> submenu);
    const std::shared_ptr<void>& representedObject() const { return representedObject_; }
    void setRepresentedObject(std::shared_ptr<void> object) {
        representedObject_ = std::move(object);
    }
    std::shared_ptr<ActionTarget> target() const { return target_.lock(); }
    void setTarget(std::weak_ptr<ActionTarget> target) { target_ = std::move(target); }
    // A selector name such as "invoke:"; empty for none.
    const std::string& action() const { return action_; }
    void setAction(std::string action);

    // The menu that holds the row, if any.
    Menu* menu() const { return menu_; }
    // Counts the changes to what the row shows, so that a system can tell a row it shows
    // already from one that changed since.
    std::uint64_t revision() const { return revision_; }

private:
    friend class Menu;
    void changed();

    std::string title_;
    std::optional<AttributedTitle> attributedTitle_;
    std::optional<Image> image_;
    std::string keyEquivalent_;
    std::uint64_t keyEquivalentModifierMask_;
    bool alternate_ = false;
    bool separator_ = false;
    std::string identifier_;
    bool enabled_ = true;
    ControlState state_ = ControlState::off;
    std::optional<std::string> toolTip_;
    std::optional<MenuBadge> badge_;
    std::shared_ptr<Menu> submenu_;
    std::shared_ptr<void> representedObject_;
    std::weak_ptr<ActionTarget> target_;
    std::string action_;
    Menu* menu_ = nullptr;
    std::uint64_t revision_ = 0;
};

// A menu: a title and rows, filled by the program (often by its delegate just before it shows).
class Menu : public std::enable_shared_from_this<Menu> {
public:
    explicit Menu(std::string title = {});
    ~Menu();
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    static std::shared_ptr<Menu> make(std::string title = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // With automatic enabling a row is enabled when its target answers its action; the program's
    // menus turn it off and set each row's enabled state.
    bool autoenablesItems() const { return autoenablesItems_; }
    void setAutoenablesItems(bool autoenables) { autoenablesItems_ = autoenables; }
    std::shared_ptr<MenuDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<MenuDelegate> delegate) { delegate_ = std::move(delegate); }

    const std::vector<std::shared_ptr<MenuRow>>& items() const { return rows_; }
    std::size_t numberOfItems() const { return rows_.size(); }
    const std::shared_ptr<MenuRow>& itemAtIndex(std::size_t index) const { return rows_.at(index); }
    // The row's index, or none when the menu does not hold it.
    std::optional<std::size_t> indexOfItem(const MenuRow& row) const;
    // A row belongs to one menu: adding it here takes it out of the one that held it.
    void addItem(std::shared_ptr<MenuRow> row);
    void insertItem(std::shared_ptr<MenuRow> row, std::size_t index);
    void removeItemAtIndex(std::size_t index);
    void removeAllItems();

    // The menu whose row holds this one as its submenu.
    Menu* supermenu() const { return supermenu_; }

    // Shows the menu with its top-left corner at a screen point and returns once it has closed:
    // menuNeedsUpdate before it shows, menuDidClose when it closes, then the chosen row's action.
    void popUp(Point location);
    // As popUp, at a point of a view in a panel (the view's coordinates, y upward); a view in no
    // panel counts its frame in screen coordinates.
    void popUpInView(Point location, const View& view);
    // The menu is likely to pop up soon with the rows it holds now: the system may make ready to
    // show them, so that the pop-up shows sooner. The delegate is not asked.
    void prepareForPopUp();

    // Set by the system while the menu is shown.
    MenuPeer* peer() const { return peer_; }
    void setPeer(MenuPeer* peer) { peer_ = peer; }

private:
    friend class MenuRow;
    void rowChanged(MenuRow& row);
    void rowsChanged();
    void adopt(MenuRow& row);

    std::string title_;
    bool autoenablesItems_ = true;
    std::weak_ptr<MenuDelegate> delegate_;
    std::vector<std::shared_ptr<MenuRow>> rows_;
    Menu* supermenu_ = nullptr;
    MenuPeer* peer_ = nullptr;
};

// Tracks menus for the program: the simulation records them, the desktop shows them.
class MenuSystem {
public:
    virtual ~MenuSystem() = default;
    // As Menu::popUp.
    virtual void popUp(Menu& menu, Point location) = 0;
    // As Menu::prepareForPopUp.
    virtual void prepare(Menu& menu) { (void)menu; }
};

// The menu's rows in groups that share one place: a row and the alternates right after it that
// share its key equivalent.
std::vector<std::vector<std::shared_ptr<MenuRow>>> alternateGroups(const Menu& menu);
// The row of a group that shows while the modifiers are held (event_modifier bits): the first
// whose mask equals them, else the group's first row.
const std::shared_ptr<MenuRow>& shownRow(const std::vector<std::shared_ptr<MenuRow>>& group,
                                         std::uint64_t heldModifiers);
// The shown row of every group, in order. Both systems show menus this way.
std::vector<std::shared_ptr<MenuRow>> visibleRows(const Menu& menu, std::uint64_t heldModifiers);

// Whether the row answers the typed key: the same key equivalent (letters compared in lower
// case) and the same modifiers.
bool matchesKeyEquivalent(const MenuRow& row, const Event& key);
// The enabled row that the key chooses: among the menu's rows (alternates included), then
// depth-first in their submenus. A submenu's delegate is asked first; one that answers false is
// skipped, any other is told to update its submenu before it is searched.
std::shared_ptr<MenuRow> rowForKeyEquivalent(Menu& menu, const Event& key);

// Runs a chosen row's action: sent to its target with the event as the application's current
// event. Nothing for a row without an action.
void performRowAction(MenuRow& row, const Event& event);

} // namespace platform
