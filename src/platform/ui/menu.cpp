/*
 * Keeps menus and their rows linked both ways, and works out which row shows or answers a key. A
 * menu shares ownership of its rows and a row that of its submenu, while the links back up are raw
 * pointers, so removing, replacing or destroying either end clears them. A row's change goes
 * through changed() to its menu and from there to the peer, when one is set. Popping up is left to
 * the MenuSystem facility.
 */
#include "platform/ui/menu.h"

#include <algorithm>

#include "platform/input/event_modifiers.h"
#include "platform/system.h"
#include "platform/text/text.h"
#include "platform/ui/application.h"
#include "platform/ui/panel.h"

namespace platform {

MenuRow::MenuRow(std::string title, std::string action, std::string keyEquivalent)
    : title_(std::move(title)), keyEquivalent_(std::move(keyEquivalent)),
      keyEquivalentModifierMask_(event_modifier::command), action_(std::move(action)) {}

// Others may still share the submenu after the row is gone, so its raw link up must not be left
// dangling.
MenuRow::~MenuRow() {
    if (submenu_)
        submenu_->supermenu_ = nullptr;
}

std::shared_ptr<MenuRow> MenuRow::make(std::string title, std::string action,
                                       std::string keyEquivalent) {
    return std::make_shared<MenuRow>(std::move(title), std::move(action), std::move(keyEquivalent));
}

// Being disabled keeps a separator out of the key equivalent search. The fields are set directly,
// so the revision stays at 0.
std::shared_ptr<MenuRow> MenuRow::separator() {
    auto row = std::make_shared<MenuRow>();
    row->separator_ = true;
    row->enabled_ = false;
    return row;
}

const std::string& MenuRow::displayedText() const {
    return attributedTitle_ ? attributedTitle_->text : title_;
}

// The revision goes up even for a row in no menu, or when a setter is given the value already
// held.
void MenuRow::changed() {
    ++revision_;
    if (menu_)
        menu_->rowChanged(*this);
}

void MenuRow::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void MenuRow::setAttributedTitle(std::optional<AttributedTitle> title) {
    attributedTitle_ = std::move(title);
    changed();
}

void MenuRow::setImage(std::optional<Image> image) {
    image_ = std::move(image);
    changed();
}

void MenuRow::setKeyEquivalent(std::string keyEquivalent) {
    keyEquivalent_ = std::move(keyEquivalent);
    changed();
}

void MenuRow::setKeyEquivalentModifierMask(std::uint64_t mask) {
    keyEquivalentModifierMask_ = mask;
    changed();
}

void MenuRow::setAlternate(bool alternate) {
    alternate_ = alternate;
    changed();
}

void MenuRow::setIdentifier(std::string identifier) {
    identifier_ = std::move(identifier);
}

void MenuRow::setEnabled(bool enabled) {
    enabled_ = enabled;
    changed();
}

void MenuRow::setState(ControlState state) {
    state_ = state;
    changed();
}

void MenuRow::setToolTip(std::optional<std::string> toolTip) {
    toolTip_ = std::move(toolTip);
    changed();
}

void MenuRow::setBadge(std::optional<MenuBadge> badge) {
    badge_ = badge;
    changed();
}

void MenuRow::setSubmenu(std::shared_ptr<Menu> submenu) {
    if (submenu_)
        submenu_->supermenu_ = nullptr;
    submenu_ = std::move(submenu);
    // For a row in no menu this stores null; adopt() fills the link in once the row joins one.
    if (submenu_)
        submenu_->supermenu_ = menu_;
    changed();
}

void MenuRow::setAction(std::string action) {
    action_ = std::move(action);
    changed();
}

Menu::Menu(std::string title) : title_(std::move(title)) {}

Menu::~Menu() {
    for (auto& row : rows_) {
        row->menu_ = nullptr;
        if (row->submenu_)
            row->submenu_->supermenu_ = nullptr;
    }
}

std::shared_ptr<Menu> Menu::make(std::string title) {
    return std::make_shared<Menu>(std::move(title));
}

std::optional<std::size_t> Menu::indexOfItem(const MenuRow& row) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].get() == &row)
            return i;
    return std::nullopt;
}

// Leaving the former menu clears menu_ and drops that menu's share of the row, so the new link is
// set afterwards and the caller must hold a share of its own.
void Menu::adopt(MenuRow& row) {
    if (row.menu_ && row.menu_ != this) {
        auto* previous = row.menu_;
        if (auto index = previous->indexOfItem(row))
            previous->removeItemAtIndex(*index);
    }
    row.menu_ = this;
    if (row.submenu_)
        row.submenu_->supermenu_ = this;
}

void Menu::addItem(std::shared_ptr<MenuRow> row) {
    insertItem(std::move(row), rows_.size());
}

void Menu::insertItem(std::shared_ptr<MenuRow> row, std::size_t index) {
    if (!row)
        return;
    if (row->menu_ == this) {
        // Moving within the menu.
        auto from = *indexOfItem(*row);
        auto keep = row;
        rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(from));
        // The index counts positions before the erase. With rows A, B, C, moving A to 2 erases it
        // at 0, lowers the index to 1 and gives B, A, C.
        if (index > from)
            --index;
    } else {
        adopt(*row);
    }
    index = std::min(index, rows_.size());
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(index), std::move(row));
    rowsChanged();
}

void Menu::removeItemAtIndex(std::size_t index) {
    if (index >= rows_.size())
        return;
    // This copy keeps the row alive past the erase, so its links can still be cleared.
    auto row = rows_[index];
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
    row->menu_ = nullptr;
    if (row->submenu_)
        row->submenu_->supermenu_ = nullptr;
    rowsChanged();
}

void Menu::removeAllItems() {
    if (rows_.empty())
        return;
    // The rows go after the menu has let go of them, so that a row's destruction that reaches
    // back into the menu finds it consistent.
    auto rows = std::move(rows_);
    // A moved-from vector has no promised contents, so it is emptied explicitly.
    rows_.clear();
    for (auto& row : rows) {
        row->menu_ = nullptr;
        if (row->submenu_)
            row->submenu_->supermenu_ = nullptr;
    }
    rowsChanged();
}

void Menu::popUp(Point location) {
    facility<MenuSystem>().popUp(*this, location);
}

void Menu::prepareForPopUp() {
    facility<MenuSystem>().prepare(*this);
}

void Menu::popUpInView(Point location, const View& view) {
    // Point (5, 5) of a view at (10, 20) in a panel at (100, 200) becomes (15, 25), then (115,
    // 225) on the screen.
    Point screen{view.frame().x + location.x, view.frame().y + location.y};
    if (auto* panel = view.window()) {
        screen.x += panel->frame().x;
        screen.y += panel->frame().y;
    }
    popUp(screen);
}

void Menu::rowChanged(MenuRow& row) {
    if (peer_)
        peer_->rowChanged(*this, row);
}

void Menu::rowsChanged() {
    if (peer_)
        peer_->rowsChanged(*this);
}

namespace {
bool sameKeyEquivalent(const MenuRow& a, const MenuRow& b) {
    return a.keyEquivalent() == b.keyEquivalent();
}
} // namespace

std::vector<std::vector<std::shared_ptr<MenuRow>>> alternateGroups(const Menu& menu) {
    std::vector<std::vector<std::shared_ptr<MenuRow>>> groups;
    for (auto& row : menu.items()) {
        // Each row is compared with the group's first row, so several alternates in a run can join
        // one group. An alternate that comes first, follows a separator or has another key
        // equivalent starts its own group. Two empty key equivalents count as equal.
        bool joins = !groups.empty() && row->isAlternate() &&
                     !groups.back().front()->isSeparator() &&
                     sameKeyEquivalent(*groups.back().front(), *row);
        if (joins)
            groups.back().push_back(row);
        else
            groups.push_back({row});
    }
    return groups;
}

// The group must not be empty, and the result refers into it, so the group has to outlive the
// reference. A group of one shows its row whatever is held, even if that row is an alternate.
const std::shared_ptr<MenuRow>& shownRow(const std::vector<std::shared_ptr<MenuRow>>& group,
                                         std::uint64_t heldModifiers) {
    heldModifiers &= event_modifier::keyEquivalentMask;
    if (group.size() > 1)
        for (auto& row : group)
            if ((row->keyEquivalentModifierMask() & event_modifier::keyEquivalentMask) ==
                heldModifiers)
                return row;
    return group.front();
}

std::vector<std::shared_ptr<MenuRow>> visibleRows(const Menu& menu, std::uint64_t heldModifiers) {
    std::vector<std::shared_ptr<MenuRow>> shown;
    for (auto& group : alternateGroups(menu))
        shown.push_back(shownRow(group, heldModifiers));
    return shown;
}

bool matchesKeyEquivalent(const MenuRow& row, const Event& key) {
    // Without the empty check, a key event carrying no characters could match a row that has no
    // key equivalent.
    if (row.keyEquivalent().empty() || row.isSeparator())
        return false;
    if ((row.keyEquivalentModifierMask() & event_modifier::keyEquivalentMask) !=
        (key.modifierFlags & event_modifier::keyEquivalentMask))
        return false;
    return text::lower(row.keyEquivalent()) == text::lower(key.charactersIgnoringModifiers);
}

std::shared_ptr<MenuRow> rowForKeyEquivalent(Menu& menu, const Event& key) {
    // The rows are copied: a delegate that fills a submenu may change what the menu holds.
    auto rows = menu.items();
    // The menu's own rows are all tried before any submenu, so a later row here wins over a match
    // inside an earlier row's submenu.
    for (auto& row : rows)
        if (row->isEnabled() && matchesKeyEquivalent(*row, key))
            return row;
    for (auto& row : rows) {
        // Holding a share keeps the submenu alive even if its delegate replaces it during the
        // calls below.
        auto submenu = row->submenu();
        if (!submenu)
            continue;
        if (auto delegate = submenu->delegate()) {
            if (!delegate->menuHasKeyEquivalent(*submenu, key))
                continue;
            delegate->menuNeedsUpdate(*submenu);
        }
        if (auto found = rowForKeyEquivalent(*submenu, key))
            return found;
    }
    return nullptr;
}

void performRowAction(MenuRow& row, const Event& event) {
    if (row.action().empty())
        return;
    auto& app = application();
    // The scope covers the whole send, so the code that performs the action can read the event
    // from the application.
    Application::CurrentEventScope scope(app, event);
    app.sendAction(row.action(), row.target(), &row);
}

} // namespace platform
