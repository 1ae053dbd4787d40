#include <gtest/gtest.h>

#include "menu/menu_actions.h"
#include "platform/input/event_modifiers.h"
#include "platform/sim/sim_application.h"
#include "platform/sim/sim_workspace.h"
#include "platform/ui/application.h"
#include "support/sim_test.h"

using platform::Application;
using platform::Event;
using platform::Url;
namespace modifier = platform::event_modifier;

class MenuActionsTest : public SimTest {
protected:
    platform::sim::SimWorkspace& workspace() { return sim().get<platform::sim::SimWorkspace>(); }
    platform::sim::SimApplication& app() { return sim().get<platform::sim::SimApplication>(); }
    Url file = Url::fileURLWithPath("/Users/me/notes.txt");
};

TEST_F(MenuActionsTest, CommandInTheCurrentEventReveals) {
    struct Case {
        std::optional<Event> event;
        bool reveals;
    };
    std::vector<Case> table{
        {std::nullopt, false},
        {Event::click(0), false},
        {Event::click(modifier::option | modifier::shift), false},
        {Event::click(modifier::command), true},
        {Event::key("o", modifier::command | modifier::control), true},
    };
    for (auto& c : table) {
        workspace().opened.clear();
        workspace().revealed.clear();
        std::optional<Application::CurrentEventScope> scope;
        if (c.event)
            scope.emplace(app(), *c.event);
        menu::openOrReveal(file);
        EXPECT_EQ(workspace().revealed.size(), c.reveals ? 1u : 0u);
        EXPECT_EQ(workspace().opened.size(), c.reveals ? 0u : 1u);
    }
}

TEST_F(MenuActionsTest, KeysHeldWithoutAnEventDoNotReveal) {
    // A global hot key runs with no current event, whatever is held.
    app().heldModifiers = modifier::command;
    menu::openOrReveal(file);
    EXPECT_EQ(workspace().opened, std::vector<Url>{file});
}

TEST_F(MenuActionsTest, AnEntryOpensItsURLAndRevealsItsFile) {
    menu::DynamicEntry entry;
    entry.url = Url::fileURLWithPath("/Users/me/target.txt");
    entry.fileURL = Url::fileURLWithPath("/Users/me/alias");
    menu::openEntry(entry);
    EXPECT_EQ(workspace().opened, std::vector<Url>{*entry.url});
    {
        Application::CurrentEventScope scope(app(), Event::click(modifier::command));
        menu::openEntry(entry);
    }
    EXPECT_EQ(workspace().revealed, (std::vector<std::vector<Url>>{{*entry.fileURL}}));

    menu::DynamicEntry bare;
    menu::openEntry(bare);
    Application::CurrentEventScope scope(app(), Event::click(modifier::command));
    menu::openEntry(bare);
    EXPECT_EQ(workspace().opened.size(), 1u);
    EXPECT_EQ(workspace().revealed.size(), 1u);
}
