/*
 * Checks how the settings window is opened through the main menu: the application is activated,
 * then the action of the settings row is sent to its target. The row is found by its key
 * equivalent, not its title, among the rows of the top-level submenus. The fixture builds such
 * menus from short tables and gives each row a target that records its senders, so both the choice
 * of the row and the order of the two steps can be checked.
 */
#include <gmock/gmock.h>

#include "platform/input/event_modifiers.h"
#include "platform/sim/sim_application.h"
#include "shell/settings_opener/settings_opener.h"
#include "support/sim_test.h"

using platform::Menu;
using platform::MenuRow;
namespace modifier = platform::event_modifier;

namespace {

class SettingsTarget : public platform::ActionTarget {
public:
    // Refusing other actions keeps them out of the record. The senders are plain pointers and are
    // only compared while the menu holds the rows.
    bool performAction(std::string_view action, MenuRow* sender) override {
        if (action != "showSettingsWindow:")
            return false;
        senders.push_back(sender);
        return true;
    }
    std::vector<MenuRow*> senders;
};

struct Entry {
    std::string title;
    std::string key;
    std::uint64_t mask;
};

} // namespace

class SettingsOpenerTest : public SimTest {
protected:
    platform::sim::SimApplication& app() { return sim().get<platform::sim::SimApplication>(); }

    std::shared_ptr<Menu> submenu(const std::vector<Entry>& entries) {
        auto menu = Menu::make();
        for (auto& e : entries) {
            auto row = MenuRow::make(e.title, "showSettingsWindow:", e.key);
            row->setKeyEquivalentModifierMask(e.mask);
            row->setTarget(target);
            menu->addItem(row);
        }
        return menu;
    }
    // The first row has no submenu on purpose, so each search has to get past such a row.
    void setMainMenu(const std::vector<std::shared_ptr<Menu>>& submenus) {
        auto main = Menu::make("Main");
        main->addItem(MenuRow::make("No submenu"));
        for (auto& sub : submenus) {
            auto row = MenuRow::make("Top");
            row->setSubmenu(sub);
            main->addItem(row);
        }
        app().setMainMenu(main);
    }
    std::string settingsTitle() {
        auto row = shell::settingsMenuItem();
        return row ? row->title() : "none";
    }

    std::shared_ptr<SettingsTarget> target = std::make_shared<SettingsTarget>();
};

TEST_F(SettingsOpenerTest, TheSettingsItemIsTheFirstCommaWithCommandAlone) {
    // The matching row sits two levels down, below "About", where the search must not reach it.
    auto deeper = submenu({{"Deep", ",", modifier::command}});
    auto withDeeper = submenu({{"About", "", modifier::command}});
    withDeeper->itemAtIndex(0)->setSubmenu(deeper);
    struct Case {
        std::vector<std::shared_ptr<Menu>> menus;
        std::string expected;
    };
    // Command must be the only modifier, and the first match in menu order wins. A row that
    // doesn't fit is passed over and the search goes on into the next submenu, as the last case
    // shows.
    std::vector<Case> table{
        {{submenu({{"About", "", modifier::command}, {"Settings…", ",", modifier::command}})},
         "Settings…"},
        {{submenu({{"Shifted", ",", modifier::command | modifier::shift}})}, "none"},
        {{submenu({{"No command", ",", 0}})}, "none"},
        {{submenu({{"Period", ".", modifier::command}})}, "none"},
        {{withDeeper}, "none"},
        {{submenu({{"First", ",", modifier::command}}),
          submenu({{"Second", ",", modifier::command}})},
         "First"},
        {{submenu({{"Shifted", ",", modifier::command | modifier::shift}}),
          submenu({{"Second", ",", modifier::command}})},
         "Second"},
    };
    for (std::size_t i = 0; i < table.size(); ++i) {
        setMainMenu(table[i].menus);
        EXPECT_EQ(settingsTitle(), table[i].expected) << i;
    }
}

TEST_F(SettingsOpenerTest, OpeningActivatesThenSendsTheItemsAction) {
    setMainMenu({submenu({{"Settings…", ",", modifier::command}})});
    std::vector<std::size_t> sentBeforeActivation;
    // Notes how many actions had been sent at each activation. With activation first, the two
    // calls see 0 and then 1; the other order would give 1 and 2.
    app().onActivate = [&] { sentBeforeActivation.push_back(target->senders.size()); };
    shell::openSettings();
    shell::openSettings();
    EXPECT_EQ(sentBeforeActivation, (std::vector<std::size_t>{0, 1}));
    EXPECT_EQ(app().activateCalls, 2);
    auto row = shell::settingsMenuItem();
    // The row itself is passed as the sender, the same object both times.
    EXPECT_EQ(target->senders, (std::vector<MenuRow*>{row.get(), row.get()}));
}

TEST_F(SettingsOpenerTest, WithoutAnItemOrItsActionOnlyTheActivationHappens) {
    // No main menu has been set at this point, so the lookup has to cope without one.
    shell::openSettings();
    EXPECT_EQ(app().activateCalls, 1);
    setMainMenu({submenu({{"Settings…", ",", modifier::command}})});
    // The row is still found by its key, but an empty action leaves nothing to send.
    shell::settingsMenuItem()->setAction("");
    shell::openSettings();
    EXPECT_EQ(app().activateCalls, 2);
    EXPECT_TRUE(target->senders.empty());
}

TEST(FlattenedSubmenuItems, JoinsTheRowsOneLevelDeepInOrder) {
    auto a = Menu::make(), b = Menu::make();
    a->addItem(MenuRow::make("a1"));
    auto deep = Menu::make();
    deep->addItem(MenuRow::make("deep"));
    // The row "a1" is listed itself, but what its own submenu holds is left out.
    a->itemAtIndex(0)->setSubmenu(deep);
    b->addItem(MenuRow::make("b1"));
    b->addItem(MenuRow::make("b2"));
    std::vector<std::string> titles;
    for (auto& row : shell::flattenedSubmenuItems({a, b}))
        titles.push_back(row->title());
    EXPECT_THAT(titles, testing::ElementsAre("a1", "b1", "b2"));
}
