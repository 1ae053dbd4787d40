/*
 * Exercises adding, removing, renaming, dragging and assigning shortcuts in the menu editor,
 * through the toolbar and the library palette. Both are built from the actions of one editor tab,
 * which sits on the store, so they share its selection and expanded set and every edit can be
 * checked in the store. The store has to be opened first, then the tab created, then the palette.
 * Tests that open another store repeat the steps they need. File choosers are answered by the test
 * through recorded panels.
 */
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <set>

#include "model/stored_menu.h"
#include "platform/sim/sim_home_directory.h"
#include "platform/sim/sim_system_places.h"
#include "settings/library_palette.h"
#include "settings/menu_editor_toolbar.h"
#include "settings/settings_test.h"
#include "support/temp_dir.h"

using model::KeyEquivalentSpec;
using model::MenuEditorDrop;
using model::MenuItem;
using model::MenuItemKind;
using platform::ModalResponse;
using platform::Url;
using platform::Uuid;
using settings::LibraryPalette;
using settings::MenuEditorTab;
using settings::MenuEditorToolbar;

namespace {

// Starts each test with a small menu: A, a submenu Tools holding T1 and T2, then C. Nothing is
// selected at first.
class MenuEditorToolbarTest : public SettingsTest {
protected:
    // The items are made before the store opens and kept as members, so tests can refer to them by
    // id later.
    MenuEditorToolbarTest() {
        a = item(MenuItemKind::sleep, "A");
        t1 = item(MenuItemKind::lockScreen, "T1");
        t2 = item(MenuItemKind::logOut, "T2");
        tools = submenu("Tools", {t1, t2});
        c = item(MenuItemKind::shutdown, "C");
        openStore({a, tools, c});
        tab = std::make_unique<MenuEditorTab>(store());
        palette = std::make_unique<LibraryPalette>(tab->actions());
    }
    // The check sits here rather than in the constructor because a fatal assertion needs a
    // function returning void. When it fails, the test body is skipped and the message names the
    // resource folder in use.
    void SetUp() override {
        // The palette's templates are read from the resource folder.
        const char* resources = std::getenv("REVELA_RESOURCES");
        ASSERT_FALSE(palette->entries().empty())
            << "the palette has no entries: REVELA_RESOURCES (" << (resources ? resources : "unset")
            << ") names no resource folder with Library.plist";
    }
    // Built afresh on each call, so it uses the current tab even after a test has replaced it.
    MenuEditorToolbar toolbar() { return {tab->actions()}; }
    settings::MenuEditorState& state() { return tab->state(); }
    // Needs Tools to be in the store, as the lookup result is dereferenced without a check.
    std::vector<std::string> toolsTitles() { return titles(store().findItem(tools.id)->children); }
    void select(const std::optional<Uuid>& id) { state().setSelection(id); }

    TempDir dir;
    // MenuItem is given a kind at construction, so sleep only fills the place until the
    // constructor body assigns the real items.
    MenuItem a{MenuItemKind::sleep}, t1{MenuItemKind::sleep}, t2{MenuItemKind::sleep},
        tools{MenuItemKind::sleep}, c{MenuItemKind::sleep};
    std::unique_ptr<MenuEditorTab> tab;
    std::unique_ptr<LibraryPalette> palette;
};

TEST_F(MenuEditorToolbarTest, WhereAddingGoesFollowsTheOutlinesSelection) {
    struct Case {
        const char* name;
        std::optional<Uuid> selected;
        std::string title;
        // Only its presence is checked: a value means the new item lands inside Tools, which must
        // then be expanded.
        std::optional<Uuid> parent;
        std::vector<std::string> top;
        std::vector<std::string> inTools;
    };
    // With no selection, or an id that isn't in the menu, the item goes to the end of the top
    // level. A selected submenu takes it as its last child. Any other selected item gets it
    // directly after itself, at its own level: with T1 selected, Tools becomes T1, Sleep, T2.
    std::vector<Case> cases{
        {"nothing",
         std::nullopt,
         "Add to Menu",
         std::nullopt,
         {"A", "Tools", "C", "Sleep"},
         {"T1", "T2"}},
        {"a submenu",
         tools.id,
         "Add to Submenu",
         tools.id,
         {"A", "Tools", "C"},
         {"T1", "T2", "Sleep"}},
        {"an item in a submenu",
         t1.id,
         "Add to Submenu",
         tools.id,
         {"A", "Tools", "C"},
         {"T1", "Sleep", "T2"}},
        {"a top-level item",
         a.id,
         "Add to Menu",
         std::nullopt,
         {"A", "Sleep", "Tools", "C"},
         {"T1", "T2"}},
        {"an id the menu no longer holds",
         Uuid::random(),
         "Add to Menu",
         std::nullopt,
         {"A", "Tools", "C", "Sleep"},
         {"T1", "T2"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // A new store, tab and palette for each case, so the item added in one case can't show up
        // in the lists of the next.
        openStore({a, tools, c});
        tab = std::make_unique<MenuEditorTab>(store());
        palette = std::make_unique<LibraryPalette>(tab->actions());
        select(test.selected);
        palette->setSelection("Sleep");
        EXPECT_EQ(palette->addButtonTitle(), test.title);
        palette->setSelection("File or Folder");
        // The entry that opens a chooser adds an ellipsis to the same title; the destination
        // wording still follows the outline.
        EXPECT_EQ(palette->addButtonTitle(), test.title + "\u2026");
        palette->setSelection("Sleep");
        palette->addSelectedEntry();
        EXPECT_EQ(titles(store().items()), test.top);
        EXPECT_EQ(toolsTitles(), test.inTools);
        // Adding selects the new item, so the outline's selection leads to it. The palette's own
        // selection is separate and stays on Sleep.
        const auto* added = store().findItem(*state().selection());
        ASSERT_TRUE(added);
        EXPECT_EQ(added->kind, MenuItemKind::sleep);
        EXPECT_EQ(state().expanded().contains(tools.id), test.parent.has_value());
        EXPECT_EQ(palette->selection(), "Sleep");
    }
}

TEST_F(MenuEditorToolbarTest, AddSeparatorGoesToTheSamePlaceAsAdd) {
    select(t1.id);
    toolbar().addSeparator();
    // The separator is listed as "-" although its own title is unset, as checked below.
    EXPECT_EQ(toolsTitles(), (std::vector<std::string>{"T1", "-", "T2"}));
    const auto* separator = store().findItem(*state().selection());
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator->kind, MenuItemKind::separator);
    EXPECT_FALSE(separator->title);
    EXPECT_TRUE(separator->children.empty());
    EXPECT_FALSE(separator->keyEquivalent);
    EXPECT_TRUE(state().expanded().contains(tools.id));
}

// The button is enabled as soon as any id is selected, whether or not an entry has that id. Adding
// must therefore cope with both no selection and an unknown id: each leaves the three items and
// the outline's selection untouched.
TEST_F(MenuEditorToolbarTest, WithoutAPaletteSelectionAddIsDisabledButKeepsItsTitle) {
    EXPECT_FALSE(palette->isAddEnabled());
    EXPECT_EQ(palette->addButtonTitle(), "Add to Menu");
    palette->addSelectedEntry();
    palette->setSelection("No Such Entry");
    EXPECT_TRUE(palette->isAddEnabled());
    EXPECT_EQ(palette->selectedEntry(), nullptr);
    palette->addSelectedEntry();
    EXPECT_EQ(store().items().size(), 3u);
    EXPECT_FALSE(state().selection());
}

TEST_F(MenuEditorToolbarTest, TheFileEntryAsksForFilesAndAddsThemAtThePointOfThePress) {
    // The folder URLs end in a slash on purpose, to show below that the stored location drops it.
    auto first = Url::fileURLWithPath(dir.mkdir("Projects").string() + "/");
    auto second = Url::fileURLWithPath(dir.mkdir("Photos").string() + "/");
    auto third = Url::fileURLWithPath(dir.write("notes.txt", "x").string());
    select(t1.id);
    palette->setSelection("File or Folder");
    // The insertion point, after T1 inside Tools, is fixed by this press and not by the later
    // answer.
    palette->addSelectedEntry();
    ASSERT_EQ(panels().shown.size(), 1u);
    EXPECT_TRUE(panels().shown[0].asSheet);
    // The outline's selection moves before the chooser answers; the point stays.
    select(c.id);
    // The files go in as one run in the order given, so T1 is followed by Projects, Photos and
    // notes.txt, with T2 pushed to the end.
    panels().answer({ModalResponse::ok, {first, second, third}});
    EXPECT_EQ(toolsTitles(),
              (std::vector<std::string>{"T1", "Projects", "Photos", "notes.txt", "T2"}));
    const auto& children = store().findItem(tools.id)->children;
    EXPECT_EQ(children[1].location->path, first.path().substr(0, first.path().size() - 1));
    // Index 3 is notes.txt, the last of the three added, and it becomes the selection in place of
    // C.
    EXPECT_EQ(state().selection(), children[3].id);

    palette->addSelectedEntry();
    panels().answer({ModalResponse::cancel, {}});
    EXPECT_EQ(store().findItem(tools.id)->children.size(), 5u);
    EXPECT_EQ(state().selection(), children[3].id);
}

TEST_F(MenuEditorToolbarTest, TheChooserStartsAtHomeThenWhereTheLastFilesWereChosen) {
    auto home = dir.mkdir("home");
    sim().get<platform::sim::SimHomeDirectory>().setPath(home.string());
    auto photos = dir.mkdir("Pictures/Photos");
    // Presses Add and reports the start folder of the newest panel. The emptiness check keeps
    // back() from being called on an empty list when no panel opened, so the test fails instead of
    // crashing.
    auto startsIn = [&] {
        palette->addSelectedEntry();
        EXPECT_FALSE(panels().shown.empty());
        return panels().shown.empty() ? std::nullopt : panels().shown.back().panel.directoryURL;
    };
    palette->setSelection("File or Folder");
    EXPECT_EQ(startsIn(), Url::fileURLWithPath(home.string(), true));
    // Two choices with different parents: Photos lies in Pictures, notes.txt in the temporary
    // root. The next start folder is Pictures, so the first choice decides.
    panels().answer({ModalResponse::ok,
                     {Url::fileURLWithPath(photos.string(), true),
                      Url::fileURLWithPath(dir.write("notes.txt", "x").string())}});
    // The folder that holds the first one chosen; a cancel changes nothing.
    auto pictures = Url::fileURLWithPath((dir.path() / "Pictures").string(), true);
    EXPECT_EQ(startsIn(), pictures);
    panels().answer({ModalResponse::cancel, {}});
    EXPECT_EQ(startsIn(), pictures);
}

TEST_F(MenuEditorToolbarTest, TheEditorShowsTheSelectedItemOrTheHint) {
    EXPECT_FALSE(toolbar().selectedItemEditor());
    EXPECT_FALSE(toolbar().isRemoveEnabled());
    EXPECT_EQ(MenuEditorToolbar::hint().text,
              "Select an item to rename it or give it a keyboard shortcut.");

    auto separator = item(MenuItemKind::separator);
    auto old = item(MenuItemKind::moveTo, "Move");
    // The old palette is left as it is, since this test goes through the toolbar alone.
    openStore({separator, old, a});
    tab = std::make_unique<MenuEditorTab>(store());
    select(separator.id);
    auto forSeparator = toolbar().selectedItemEditor();
    ASSERT_TRUE(forSeparator);
    EXPECT_FALSE(forSeparator->showsNameAndShortcut());
    EXPECT_FALSE(forSeparator->explanation());
    EXPECT_TRUE(toolbar().isRemoveEnabled());
    toolbar().remove();
    // Removing the first item moves the selection to the one that took its place, here the moveTo
    // item.
    EXPECT_EQ(state().selection(), old.id);

    // An item of an unsupported kind can still be renamed and given a shortcut; the editor adds
    // the kind's explanation.
    auto forOld = toolbar().selectedItemEditor();
    ASSERT_TRUE(forOld);
    EXPECT_TRUE(forOld->showsNameAndShortcut());
    EXPECT_EQ(forOld->explanation(), old.kind.unsupportedExplanation());
    EXPECT_EQ(forOld->readName(), "Move");
}

TEST_F(MenuEditorToolbarTest, RenamingSavesEachChangeAndAnEmptyNameFallsBack) {
    select(a.id);
    auto editor = *toolbar().selectedItemEditor();
    editor.writeName("Nap");
    EXPECT_EQ(store().findItem(a.id)->title, "Nap");
    // Fetched again after each write, so the read is made through an editor created from the
    // changed item.
    editor = *toolbar().selectedItemEditor();
    EXPECT_EQ(editor.readName(), "Nap");
    // An empty name clears the stored title rather than saving an empty string. The field then
    // reads as empty, and the placeholder supplies the default title for the kind.
    editor.writeName("");
    editor = *toolbar().selectedItemEditor();
    EXPECT_FALSE(store().findItem(a.id)->title);
    EXPECT_EQ(editor.readName(), "");
    EXPECT_EQ(editor.namePlaceholder(), MenuItem(MenuItemKind::sleep).displayTitle());
    EXPECT_EQ(state().selection(), a.id);
}

// One binding is used throughout, and its getter gives the new value after each set. Each commit
// also updates the shared hotkey center: one registration after F5 is set, none after it is
// cleared. The count of one relies on no other hotkey being registered at that point.
TEST_F(MenuEditorToolbarTest, TheShortcutIsCommittedThroughTheStore) {
    select(c.id);
    auto binding = toolbar().selectedItemEditor()->shortcutBinding();
    EXPECT_FALSE(binding.get());
    KeyEquivalentSpec spec;
    spec.trigger = KeyEquivalentSpec::Trigger::named("F5");
    binding.set(spec);
    EXPECT_EQ(store().findItem(c.id)->keyEquivalent, spec);
    EXPECT_EQ(binding.get(), spec);
    EXPECT_EQ(model::HotkeyCenter::shared().registrations().size(), 1u);
    binding.set(std::nullopt);
    EXPECT_FALSE(store().findItem(c.id)->keyEquivalent);
    EXPECT_TRUE(model::HotkeyCenter::shared().registrations().empty());
}

// Resetting replaces the items but leaves the selection and expanded set alone, so both still hold
// ids the menu no longer has. There is no item to edit, yet Remove stays enabled because it
// depends on the selection being set. Pressing it then only clears that selection.
TEST_F(MenuEditorToolbarTest, ResetThenRemoveClearsTheSelectionAndChangesNoItem) {
    select(t1.id);
    state().setExpanded({tools.id});
    toolbar().resetToDefaultMenu();
    EXPECT_EQ(titles(store().items()), titles(model::stored_menu::defaultMenu()));
    EXPECT_EQ(state().selection(), t1.id);
    EXPECT_EQ(state().expanded(), model::ItemIDSet{tools.id});
    EXPECT_FALSE(toolbar().selectedItemEditor());
    EXPECT_TRUE(toolbar().isRemoveEnabled());
    auto before = store().items();
    toolbar().remove();
    EXPECT_EQ(store().items(), before);
    EXPECT_FALSE(state().selection());
    EXPECT_FALSE(toolbar().isRemoveEnabled());
}

TEST_F(MenuEditorToolbarTest, ATemplateDragCarriesANewIdEachTimeAndIsInsertedAsNew) {
    // Falls back to the first entry if there is none called Sleep, so the pointer is valid either
    // way.
    const auto* entry = &palette->entries().front();
    for (const auto& candidate : palette->entries())
        if (candidate.id == "Sleep")
            entry = &candidate;
    // Each payload is a copy of the template under a new id, so dragging the same row twice can't
    // put two items with one id into the menu. The state remembers the latest payload as the one
    // being dragged.
    auto first = palette->templateDragPayload(*entry);
    auto second = palette->templateDragPayload(*entry);
    EXPECT_NE(first.id, second.id);
    EXPECT_NE(first.id, entry->templateItem.id);
    EXPECT_EQ(state().dragged(), second);
    EXPECT_EQ(palette->templateDragPreview(*entry), entry->title);
    // No parent and index 0 mean the very top of the menu. The item keeps the id it got for the
    // drag, and the count goes from three to four.
    tab->actions().dropItems({MenuEditorDrop::item(second)}, {std::nullopt, 0});
    EXPECT_EQ(store().items().front().id, second.id);
    EXPECT_EQ(store().items().size(), 4u);
}

TEST_F(MenuEditorToolbarTest, APaletteRowShowsADescriptionOnlyWhenThereIsOne) {
    // The rows below take the address of these entries, so they are named locals that outlive
    // them.
    model::LibraryEntry bare{"X", "X", "", MenuItem(MenuItemKind::sleep)};
    model::LibraryEntry described{"Y", "Y", "Puts the computer to sleep.",
                                  MenuItem(MenuItemKind::sleep)};
    EXPECT_FALSE(settings::LibraryPaletteRow{&bare}.description());
    EXPECT_EQ(settings::LibraryPaletteRow{&described}.description(), "Puts the computer to sleep.");
    EXPECT_EQ(settings::LibraryPaletteRow::descriptionLineLimit, 5);
}

TEST_F(MenuEditorToolbarTest, ThePaletteOffersNoKindWhosePlaceIsMissing) {
    // Builds a new palette on each call, because the test is about which entries a palette has
    // when it is created.
    auto kindsOffered = [&] {
        std::set<int> kinds;
        LibraryPalette fresh(tab->actions());
        for (const auto& entry : fresh.entries())
            kinds.insert(entry.templateItem.kind.number());
        return kinds;
    };
    auto everything = kindsOffered();
    // Equal sizes of a set of kinds and the full list mean that nothing was left out and that no
    // two entries share a kind.
    EXPECT_EQ(everything.size(), model::libraryEntries().size());
    EXPECT_EQ(palette->entries().size(), model::libraryEntries().size());
    for (int kind : {MenuItemKind::dockMenu, MenuItemKind::dockPosLeft, MenuItemKind::forceQuit,
                     MenuItemKind::shortcuts})
        EXPECT_TRUE(everything.contains(kind)) << kind;
    sim().get<platform::sim::SimSystemPlaces>().missing = {platform::SystemPlace::dock,
                                                           platform::SystemPlace::taskManager,
                                                           platform::SystemPlace::shortcuts};
    // The palette already shown keeps its rows; a new one leaves those kinds out.
    EXPECT_EQ(palette->entries().size(), model::libraryEntries().size());
    auto offered = kindsOffered();
    std::set<int> left;
    // set_difference needs both ranges sorted, which std::set guarantees. The result is the kinds
    // offered before but not now: nine in all for the three missing places, most of them dock
    // settings.
    std::set_difference(everything.begin(), everything.end(), offered.begin(), offered.end(),
                        std::inserter(left, left.begin()));
    EXPECT_EQ(left, (std::set<int>{MenuItemKind::dockMenu, MenuItemKind::dockPrefs,
                                   MenuItemKind::forceQuit, MenuItemKind::dockMagnification,
                                   MenuItemKind::dockHiding, MenuItemKind::dockPosLeft,
                                   MenuItemKind::dockPosBottom, MenuItemKind::dockPosRight,
                                   MenuItemKind::shortcuts}));
}

} // namespace
