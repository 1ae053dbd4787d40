/*
 * Checks a submenu's delegate against the simulated workspace: which folder it reports as its
 * source, and what its two row actions do with and without Command. Most tests build a delegate
 * from a folder, item-kind or application-windows source, send it an action through a menu row
 * with a click that carries the modifiers, then read which URLs the workspace recorded as revealed
 * or opened. The last test hangs the delegate on a submenu instead and searches the menu above it
 * for a key.
 */
#include <gmock/gmock.h>

#include "menu/dynamic_submenu_delegate.h"
#include "menu/folder_listing.h"
#include "platform/input/event_modifiers.h"
#include "platform/sim/sim_workspace.h"
#include "support/sim_test.h"

using menu::DynamicMenuSource;
using menu::DynamicSubmenuDelegate;
using model::MenuItemKind;
using platform::Event;
using platform::Url;
namespace modifier = platform::event_modifier;

class DynamicSubmenuDelegateTest : public SimTest {
protected:
    platform::sim::SimWorkspace& workspace() { return sim().get<platform::sim::SimWorkspace>(); }

    // Sends the action as a chosen row does, with a click holding the modifiers.
    void choose(DynamicSubmenuDelegate& delegate, std::string_view action, std::uint64_t flags) {
        auto row = platform::MenuRow::make("row", std::string(action));
        // The deleter does nothing because the caller keeps ownership of the delegate. With the
        // default deleter, the end of this function would destroy an object the test still uses.
        auto target = std::shared_ptr<DynamicSubmenuDelegate>(&delegate, [](auto*) {});
        row->setTarget(target);
        platform::performRowAction(*row, Event::click(flags));
    }

    Url folder = Url::fileURLWithPath("/Users/me/Projects/", true);
    menu::DynamicEntry application = [] {
        menu::DynamicEntry entry;
        entry.title = "Editor";
        entry.url = Url::fileURLWithPath("/usr/share/applications/editor.desktop");
        entry.fileURL = entry.url;
        entry.processIdentifier = 77;
        return entry;
    }();
};

TEST_F(DynamicSubmenuDelegateTest, TheSourceURLIsTheFolderBehindTheList) {
    struct Case {
        DynamicMenuSource source;
        std::optional<Url> url;
    };
    std::vector<Case> table{
        {DynamicMenuSource::kind(MenuItemKind::pomodeckRevelaItems, std::nullopt, 2),
         menu::itemsFolderURL()},
        {DynamicMenuSource::kind(MenuItemKind::recentItems, std::nullopt, 2), std::nullopt},
        {DynamicMenuSource::kind(MenuItemKind::mountedVolumes, std::nullopt, 2), std::nullopt},
        {DynamicMenuSource::folder(folder, 1, true), folder},
        {DynamicMenuSource::applicationWindows(77, application), std::nullopt},
    };
    // The rows have no names, so the index goes into the failure message: 3, for example, is the
    // folder source, the one row that returns the URL it was given.
    for (std::size_t i = 0; i < table.size(); ++i)
        EXPECT_EQ(DynamicSubmenuDelegate(table[i].source).sourceURL(), table[i].url) << i;
}

TEST_F(DynamicSubmenuDelegateTest, RevealsTheFolderOnlyWhileCommandIsHeld) {
    auto delegate = DynamicSubmenuDelegate::make(DynamicMenuSource::folder(folder, 1, true));
    choose(*delegate, "revealInFinder:", 0);
    EXPECT_TRUE(workspace().revealed.empty());
    // Shift is held too, so this passes only if the delegate looks for the Command bit and does
    // not compare the flags with Command alone.
    choose(*delegate, "revealInFinder:", modifier::command | modifier::shift);
    EXPECT_EQ(workspace().revealed, (std::vector<std::vector<Url>>{{folder}}));
    // Called with no current event at all.
    delegate->revealSource();
    // The one reveal is left from the Command click above. Without a current event no modifier
    // counts as held, so the direct call adds nothing.
    EXPECT_EQ(workspace().revealed.size(), 1u);
    EXPECT_TRUE(workspace().opened.empty());
}

TEST_F(DynamicSubmenuDelegateTest, ARecentItemsListRevealsNothing) {
    auto delegate = DynamicSubmenuDelegate::make(
        DynamicMenuSource::kind(MenuItemKind::recentItems, std::nullopt, 2));
    // Command is held, so the list's lack of a source URL is what stops the reveal, not a missing
    // modifier.
    choose(*delegate, "revealInFinder:", modifier::command);
    EXPECT_TRUE(workspace().revealed.empty());
}

TEST_F(DynamicSubmenuDelegateTest, OpensTheApplicationOrRevealsItWithCommand) {
    auto delegate =
        DynamicSubmenuDelegate::make(DynamicMenuSource::applicationWindows(77, application));
    choose(*delegate, "openApplication:", 0);
    EXPECT_EQ(workspace().opened, std::vector<Url>{*application.url});
    choose(*delegate, "openApplication:", modifier::command);
    EXPECT_EQ(workspace().revealed, (std::vector<std::vector<Url>>{{*application.fileURL}}));

    auto folderDelegate = DynamicSubmenuDelegate::make(DynamicMenuSource::folder(folder, 1, true));
    // A folder source has no application to open, so the count stays at the 1 left by the first
    // delegate's plain click.
    choose(*folderDelegate, "openApplication:", 0);
    EXPECT_EQ(workspace().opened.size(), 1u);
}

TEST_F(DynamicSubmenuDelegateTest, AnswersOnlyItsTwoActions) {
    DynamicSubmenuDelegate delegate(DynamicMenuSource::folder(folder, 1, true));
    EXPECT_FALSE(delegate.performAction("invoke:", nullptr));
    // The result tells whether the action name is known, not whether anything happened: no click
    // is under way here, and the answer is still true.
    EXPECT_TRUE(delegate.performAction("revealInFinder:", nullptr));
}

TEST_F(DynamicSubmenuDelegateTest, AKeySearchNeverListsADynamicSubmenu) {
    auto delegate = DynamicSubmenuDelegate::make(DynamicMenuSource::folder(folder, 1, true));
    auto top = platform::Menu::make("top");
    auto submenu = platform::Menu::make("Projects");
    submenu->setDelegate(delegate);
    // The row carries the very key searched for below, so a null result means that the search
    // stopped at the parent row and did not look inside the submenu.
    auto inside = platform::MenuRow::make("Inside", "x:", "k");
    submenu->addItem(inside);
    auto parent = platform::MenuRow::make("Projects");
    parent->setSubmenu(submenu);
    parent->setRepresentedObject(delegate);
    top->addItem(parent);
    EXPECT_EQ(platform::rowForKeyEquivalent(*top, Event::key("k", modifier::command)), nullptr);
}
