/*
 * Simulates a user working in menus by keeping a stack of open menus, top menu first and deepest
 * submenu last. Opening pushes an entry and attaches a peer that counts row changes; every way of
 * closing goes through closeFrom, which pops from the deep end. Choosing a row or typing its key
 * closes the whole stack before the action runs. Modifier keys live in the current System's
 * SimApplication, so that must be reachable while rows are listed or chosen.
 */
#include "platform/sim/sim_menus.h"

#include <algorithm>

#include "platform/sim/sim_application.h"
#include "platform/system.h"

namespace platform::sim {

class SimMenuTracking::Peer : public MenuPeer {
public:
    explicit Peer(std::map<const Menu*, int>& changes) : changes_(changes) {}
    void rowsChanged(Menu& menu) override { ++changes_[&menu]; }
    void rowChanged(Menu& menu, MenuRow&) override { ++changes_[&menu]; }

private:
    std::map<const Menu*, int>& changes_;
};

namespace {
std::uint64_t heldModifiers() {
    return System::current().get<SimApplication>().heldModifiers;
}
} // namespace

SimMenuTracking::SimMenuTracking(Menu& menu) : top_(&menu) {
    open(menu);
}

SimMenuTracking::~SimMenuTracking() {
    closeAll();
}

// The count is zeroed and the delegate updates the menu before the peer is attached, so rows the
// delegate fills in here don't count as changes.
void SimMenuTracking::open(Menu& menu) {
    auto alive = menu.weak_from_this();
    bool shared = !alive.expired();
    Opened opened{&menu, std::move(alive), shared, std::make_unique<Peer>(changes_)};
    changes_[&menu] = 0;
    if (auto delegate = menu.delegate())
        delegate->menuNeedsUpdate(menu);
    menu.setPeer(opened.peer.get());
    open_.push_back(std::move(opened));
}

// Closes menus until depth of them remain: with three open, closeFrom(1) closes the third, then
// the second. Each entry leaves the stack before its delegate hears of it, so a delegate that asks
// sees the menu as closed already.
void SimMenuTracking::closeFrom(std::size_t depth) {
    while (open_.size() > depth) {
        auto opened = std::move(open_.back());
        open_.pop_back();
        // A menu that its row dropped while it was open is gone: there is nothing to tell.
        auto keep = opened.alive.lock();
        if (opened.shared && !keep)
            continue;
        // A later tracking of the same menu may have attached its own peer, which must stay.
        if (opened.menu->peer() == opened.peer.get())
            opened.menu->setPeer(nullptr);
        if (auto delegate = opened.menu->delegate())
            delegate->menuDidClose(*opened.menu);
    }
}

void SimMenuTracking::closeAll() {
    closeFrom(0);
}

std::vector<Menu*> SimMenuTracking::openMenus() const {
    std::vector<Menu*> menus;
    for (auto& opened : open_)
        menus.push_back(opened.menu);
    return menus;
}

bool SimMenuTracking::isOpenMenu(const Menu& menu) const {
    return std::any_of(open_.begin(), open_.end(),
                       [&](const Opened& opened) { return opened.menu == &menu; });
}

std::vector<std::shared_ptr<MenuRow>> SimMenuTracking::rows(const Menu& menu) const {
    return visibleRows(menu, heldModifiers());
}

std::vector<std::string> SimMenuTracking::titles(const Menu& menu) const {
    std::vector<std::string> texts;
    for (auto& row : rows(menu))
        texts.push_back(row->isSeparator() ? "-" : row->displayedText());
    return texts;
}

std::shared_ptr<MenuRow> SimMenuTracking::row(std::string_view title, const Menu* menu) const {
    for (auto& row : rows(menu ? *menu : *top_))
        if (!row->isSeparator() && (row->displayedText() == title || row->title() == title))
            return row;
    return nullptr;
}

void SimMenuTracking::holdModifiers(std::uint64_t flags) {
    System::current().get<SimApplication>().heldModifiers = flags;
}

Menu& SimMenuTracking::openSubmenu(const std::shared_ptr<MenuRow>& row) {
    auto* parent = row->menu();
    std::size_t depth = open_.size();
    // The row's parent stays open and everything below it closes: a row of the top menu (i = 0)
    // gives depth 1.
    for (std::size_t i = 0; i < open_.size(); ++i)
        if (open_[i].menu == parent)
            depth = i + 1;
    closeFrom(depth);
    open(*row->submenu());
    return *row->submenu();
}

bool SimMenuTracking::choose(const std::shared_ptr<MenuRow>& row) {
    if (!row || row->isSeparator() || !row->isEnabled() || !isOpen())
        return false;
    // Closing runs delegates that may drop the row; this copy keeps it alive for its action.
    auto keep = row;
    Event click = Event::click(heldModifiers());
    closeAll();
    performRowAction(*keep, click);
    return true;
}

void SimMenuTracking::dismiss() {
    closeAll();
}

// The search starts at the top menu, whichever submenu is open, and the event carries the flags
// passed in, not the held ones.
std::shared_ptr<MenuRow> SimMenuTracking::typeKey(std::string characters,
                                                  std::uint64_t modifierFlags) {
    if (!isOpen())
        return nullptr;
    Event key = Event::key(std::move(characters), modifierFlags);
    auto row = rowForKeyEquivalent(*top_, key);
    if (!row)
        return nullptr;
    closeAll();
    performRowAction(*row, key);
    return row;
}

// The count outlasts closing and restarts when the menu is opened again; a menu never opened here
// gives 0.
int SimMenuTracking::changesSeen(const Menu& menu) const {
    auto it = changes_.find(&menu);
    return it == changes_.end() ? 0 : it->second;
}

void SimMenuSystem::prepare(Menu& menu) {
    prepared.push_back(menu.title());
}

void SimMenuSystem::popUp(Menu& menu, Point location) {
    popUps.push_back({menu.title(), location});
    // Leaving this function closes whatever the handler left open.
    SimMenuTracking tracking(menu);
    if (onPopUp)
        onPopUp(tracking);
}

} // namespace platform::sim
