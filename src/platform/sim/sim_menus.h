#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/menu.h"

namespace platform::sim {

// A menu opened as the user opens it, and what the user then does in it. Opening tells the
// delegate to update the menu; choosing a row closes every open menu (innermost first), then
// runs the row's action with a click as the current event. The keys held are the simulated
// application's.
class SimMenuTracking {
public:
    explicit SimMenuTracking(Menu& menu);
    // Dismisses the menu when it is still open.
    ~SimMenuTracking();
    SimMenuTracking(const SimMenuTracking&) = delete;
    SimMenuTracking& operator=(const SimMenuTracking&) = delete;

    bool isOpen() const { return !open_.empty(); }
    Menu& menu() const { return *top_; }
    // The open menus, the top one first.
    std::vector<Menu*> openMenus() const;

    // The rows shown in an open menu for the keys held now.
    std::vector<std::shared_ptr<MenuRow>> rows(const Menu& menu) const;
    std::vector<std::shared_ptr<MenuRow>> rows() const { return rows(*top_); }
    // Their texts, a separator as "-".
    std::vector<std::string> titles(const Menu& menu) const;
    std::vector<std::string> titles() const { return titles(*top_); }
    // The shown row of the menu (the top one by default) whose text is the title; null if none.
    std::shared_ptr<MenuRow> row(std::string_view title, const Menu* menu = nullptr) const;

    // Holds modifier keys (event_modifier bits) from now on, in place of those held before.
    void holdModifiers(std::uint64_t flags);
    // Opens the row's submenu, closing any deeper one first. The row must be shown.
    Menu& openSubmenu(const std::shared_ptr<MenuRow>& row);
    // Chooses a shown row; false (and the menu stays open) when it is disabled or a separator.
    bool choose(const std::shared_ptr<MenuRow>& row);
    void dismiss();
    // Types a key with modifiers: the row it chooses (see rowForKeyEquivalent), which is then
    // chosen with the key as the current event; null when none answers it.
    std::shared_ptr<MenuRow> typeKey(std::string characters, std::uint64_t modifierFlags);

    // How often an open menu heard of a change to its rows since it opened.
    int changesSeen(const Menu& menu) const;

private:
    class Peer;
    struct Opened {
        Menu* menu;
        std::weak_ptr<Menu> alive;
        bool shared; // held by a shared_ptr, so alive tells whether it still exists
        std::unique_ptr<Peer> peer;
    };
    void open(Menu& menu);
    void closeFrom(std::size_t depth);
    void closeAll();
    bool isOpenMenu(const Menu& menu) const;

    Menu* top_;
    std::vector<Opened> open_;
    std::map<const Menu*, int> changes_;
};

// Records the menus popped up and lets the test act in each while it is open; with no handler a
// popped-up menu is dismissed at once.
class SimMenuSystem : public MenuSystem {
public:
    void popUp(Menu& menu, Point location) override;
    void prepare(Menu& menu) override;

    struct PopUp {
        std::string title;
        Point location;
    };
    std::vector<PopUp> popUps;
    // The titles of the menus prepared for a pop-up, in order.
    std::vector<std::string> prepared;
    std::function<void(SimMenuTracking&)> onPopUp;
};

} // namespace platform::sim
