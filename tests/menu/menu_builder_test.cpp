/*
 * Checks how menu models and folder entries turn into menu rows, and what those rows do when
 * clicked. A test prepares simulated state first (files under a temporary folder, preference
 * domains, installed applications, the frontmost application), then builds a row and reads back
 * its title, action, submenu, key and badge. The order matters, because much of a row is settled
 * as it is built: its enabled state, its badge, its icon and the application it would quit. Clicks
 * then run the row's action, and the simulated workspace, application and alerts record the
 * result. Modifiers held at a click are passed separately from the Command flag given at build
 * time.
 */
#include <gmock/gmock.h>

#include "menu/dynamic_submenu_delegate.h"
#include "menu/folder_listing.h"
#include "menu/menu_actions.h"
#include "menu/menu_builder.h"
#include "menu/menu_fixture.h"
#include "menu/menu_icons.h"
#include "menu/system_locations.h"
#include "model/preferences.h"
#include "platform/defaults/bundle.h"
#include "platform/input/event_modifiers.h"
#include "platform/plist/property_list_formats.h"
#include "platform/sim/sim_script_runner.h"
#include "platform/sim/sim_software_update.h"
#include "platform/sim/sim_system_places.h"
#include "shell/updater/qvrt_updater.h"

using menu::DynamicMenuSource;
using menu::DynamicSubmenuDelegate;
using model::KeyEquivalentSpec;
using model::MenuItem;
using model::MenuItemKind;
using platform::MenuRow;
using platform::PlistValue;
using platform::Url;
using testing::ElementsAre;
namespace modifier = platform::event_modifier;

namespace {

// Makes a spec for a plain character key. Command is not mentioned because it is part of the mask
// unless the spec sets noCommand, so key("a") stands for Command-A.
KeyEquivalentSpec key(std::string character, bool option = false) {
    KeyEquivalentSpec spec;
    spec.trigger = KeyEquivalentSpec::Trigger::character(std::move(character));
    spec.option = option;
    return spec;
}

// The cast is unchecked, so use this on rows whose represented object is known to be such a
// delegate: folder, dynamic-kind and application-window rows. A row without a represented object
// gives null, which the callers that assert on the result would catch.
std::shared_ptr<DynamicSubmenuDelegate> delegateOf(const MenuRow& row) {
    return std::static_pointer_cast<DynamicSubmenuDelegate>(row.representedObject());
}

// The UTF-8 of a code point of the Basic Multilingual Plane.
std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80)
        return std::string(1, static_cast<char>(c));
    // Three bytes carry 4, 6 and 6 bits of the code point. For example 0xF704, the code expected
    // for F1, becomes EF 9C 84, while Escape (0x1B) has already returned above as a single byte.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
    return out;
}

} // namespace

class MenuBuilderTest : public MenuFixture {
protected:
    // Stores a preference domain as a binary property list in the temporary folder. The file is
    // written whole, so a second call for the same domain replaces the earlier values instead of
    // merging with them. Call it before building the row that should show the value.
    void writeDomain(const std::string& domain, PlistValue::Dictionary values) {
        auto bytes = platform::writeBinaryPropertyList(PlistValue::dictionary(std::move(values)));
        temp.write("domains/" + domain + ".plist", std::string(bytes->begin(), bytes->end()));
    }
    // The count sits one level down, in a dictionary under an arbitrary key, because the badge is
    // computed from the values of that dictionary and not from a bare number.
    void setAttentionCount(std::int64_t count) {
        writeDomain("com.apple.systempreferences",
                    {{"AttentionPrefBundleIDs",
                      PlistValue::dictionary({{"a", PlistValue::integer(count)}})}});
    }
    model::Preferences& preferences() { return model::Preferences::shared(); }
};

// A hidden model yields null instead of a disabled row, so whoever adds the result to a menu has
// to check for null first. Hiding a submenu also drops its visible children, as the Quit child
// here shows.
TEST_F(MenuBuilderTest, AHiddenItemGivesNoRowAndNoAlternate) {
    auto hidden = item(MenuItemKind::aboutThisMac);
    hidden.isHidden = true;
    EXPECT_EQ(menu::makeMenuItem(hidden, false), nullptr);
    EXPECT_EQ(menu::alternateItem(hidden), nullptr);
    auto parent = item(MenuItemKind::submenu, "Parent");
    parent.isHidden = true;
    parent.children.push_back(item(MenuItemKind::quitPomodeckRevela));
    EXPECT_EQ(menu::makeMenuItem(parent, false), nullptr);
}

// A submenu never opens empty. No children at all and children that are all hidden lead to the
// same single disabled "No Items" row.
TEST_F(MenuBuilderTest, StaticSubmenusHoldTheirChildrenOrNoItems) {
    auto empty = item(MenuItemKind::submenu, "Empty");
    auto allHidden = item(MenuItemKind::submenu, "Hidden children");
    allHidden.children.push_back(item(MenuItemKind::sleep));
    allHidden.children.back().isHidden = true;
    auto full = item(MenuItemKind::submenu, "Full");
    full.children = {item(MenuItemKind::sleep), item(MenuItemKind::separator),
                     item(MenuItemKind::lockScreen, "Lock")};
    for (auto* parent : {&empty, &allHidden}) {
        auto row = menu::makeMenuItem(*parent, false);
        ASSERT_TRUE(row->submenu());
        EXPECT_THAT(rowTitles(*row->submenu()), ElementsAre("No Items"));
        EXPECT_FALSE(row->submenu()->itemAtIndex(0)->isEnabled());
    }
    auto row = menu::makeMenuItem(full, false);
    EXPECT_EQ(row->title(), "Full");
    // A static submenu row has no action of its own; choosing it just opens the submenu.
    EXPECT_EQ(row->action(), "");
    EXPECT_EQ(row->image(), std::nullopt);
    EXPECT_EQ(row->submenu()->title(), "Full");
    // The builder decides which rows are enabled. With automatic enabling on, the menu could
    // recompute that state and undo the deliberately disabled rows.
    EXPECT_FALSE(row->submenu()->autoenablesItems());
    EXPECT_THAT(rowTitles(*row->submenu()), ElementsAre("Sleep", "-", "Lock"));
}

// The contents of these submenus are not computed while the row is built. The row gets a disabled
// "Loading…" placeholder and a delegate whose source says what to list later.
TEST_F(MenuBuilderTest, DynamicKindsBecomeLoadingSubmenusWithTheirSource) {
    preferences().setMaximumScanDepth(4);
    auto recent = item(MenuItemKind::recentItems);
    auto volumes = item(MenuItemKind::mountedVolumes, "Disks");
    // An item's own scan depth wins over the preference: the volumes item gets 2, while the
    // recent-items one, which sets none, falls back to the preference's 4.
    volumes.scanDepth = 2;
    for (auto& [model, depth] :
         std::vector<std::pair<MenuItem, std::int64_t>>{{recent, 4}, {volumes, 2}}) {
        auto row = menu::makeMenuItem(model, false);
        EXPECT_EQ(row->title(), model.displayTitle());
        ASSERT_TRUE(row->submenu());
        EXPECT_THAT(rowTitles(*row->submenu()), ElementsAre("Loading…"));
        EXPECT_FALSE(row->submenu()->itemAtIndex(0)->isEnabled());
        auto delegate = delegateOf(*row);
        ASSERT_TRUE(delegate);
        // Row and submenu share one delegate object, so inspecting the row's represented object is
        // the same as inspecting what the submenu will load from.
        EXPECT_EQ(row->submenu()->delegate(), delegate);
        // The source holds one of several alternatives, and the accessor gives a null pointer when
        // another one is held. The assertion therefore has to come before the fields are read.
        auto* source = delegate->source.asKind();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->kind, model.kind);
        EXPECT_EQ(source->remainingDepth, depth);
        EXPECT_EQ(row->action(), "");
    }
}

// Models with such kinds still produce a row, so a configured entry stays visible and its tooltip
// explains why it does nothing. For an unknown kind the raw name serves as the title.
TEST_F(MenuBuilderTest, KindsThatNoLongerWorkAndUnknownKindsAreDisabledWithTheirReason) {
    auto unknown = item(MenuItemKind::unknownKind("Teleport"));
    auto row = menu::makeMenuItem(unknown, false);
    EXPECT_EQ(row->title(), "Teleport");
    EXPECT_EQ(row->toolTip(), "Unrecognized item kind “Teleport”.");
    // The last kinds that act, then the nine that no longer do.
    struct Case {
        MenuItemKind kind;
        bool acts;
    };
    std::vector<Case> table{
        {MenuItemKind::sleep, true},
        {MenuItemKind::dockPosBottom, true},
        {MenuItemKind::dockPosRight, true},
        {MenuItemKind::openWith, false},
        {MenuItemKind::moveTo, false},
        {MenuItemKind::selectedFolderContents, false},
        {MenuItemKind::setDesktopPicture, false},
        {MenuItemKind::gather, false},
        {MenuItemKind::pasteAlias, false},
        {MenuItemKind::previewImage, false},
        {MenuItemKind::addToPomodeckRevelaItems, false},
        {MenuItemKind::menuCommand, false},
        {unknown.kind, false},
    };
    for (auto& [kind, acts] : table) {
        SCOPED_TRACE(kind.rawString());
        auto built = menu::makeMenuItem(item(kind), false);
        EXPECT_EQ(built->title(), item(kind).displayTitle());
        EXPECT_EQ(built->isEnabled(), acts);
        EXPECT_EQ(built->action(), acts ? "invoke:" : "");
        // One source feeds both outcomes: the explanation is empty for a kind that acts, which
        // leaves the tooltip unset, and holds the reason for the others.
        EXPECT_EQ(built->toolTip(), kind.unsupportedExplanation());
        EXPECT_EQ(built->toolTip().has_value(), !acts);
    }
}

TEST_F(MenuBuilderTest, AFileItemWhoseTargetIsGoneIsDisabled) {
    auto url = make("gone.txt");
    auto model = fileMenuItem(url);
    model.keyEquivalent = key("g");
    // The file has to exist while the model is made from it and is removed afterwards. The
    // bookmark is cleared too, so that the location has no second way to find a target.
    std::filesystem::remove(url.path());
    model.location->bookmark.reset();
    auto row = menu::makeMenuItem(model, false);
    EXPECT_FALSE(row->isEnabled());
    EXPECT_EQ(row->toolTip(), menu::missingTargetToolTip);
    EXPECT_EQ(row->image(), std::nullopt);
    // The key "g" is dropped along with the action and the icon. Rows disabled because a system
    // place is missing behave differently and keep their key.
    EXPECT_EQ(row->keyEquivalent(), "");
    EXPECT_EQ(row->action(), "");
    // A file item that never had a location ends in the same state as one whose target has
    // vanished.
    EXPECT_EQ(menu::makeMenuItem(item(MenuItemKind::fsObject, "Nowhere"), false)->toolTip(),
              menu::missingTargetToolTip);
}

// What the target is on disk decides the row. A package is a directory too, yet it opens like a
// document, while an ordinary folder becomes a submenu.
TEST_F(MenuBuilderTest, AFileOrPackageOpensAndAFolderListsToItsDepth) {
    preferences().setMaximumScanDepth(3);
    auto file = fileMenuItem(make("notes.txt"));
    auto package = fileMenuItem(make("Editor.app/"));
    auto folder = fileMenuItem(make("Projects/"));
    auto shallow = fileMenuItem(make("Shallow/"));
    shallow.scanDepth = 1;
    for (auto* model : {&file, &package}) {
        auto row = menu::makeMenuItem(*model, false);
        EXPECT_EQ(row->action(), "invoke:");
        EXPECT_EQ(row->submenu(), nullptr);
        EXPECT_TRUE(row->image());
    }
    // The top-level row passes its depth on undiminished: 3 from the preference, or 1 from the
    // item itself. The subtraction happens later, when entryItem makes rows for the folders found
    // inside.
    for (auto& [model, depth] :
         std::vector<std::pair<MenuItem*, std::int64_t>>{{&folder, 3}, {&shallow, 1}}) {
        auto row = menu::makeMenuItem(*model, false);
        ASSERT_TRUE(row->submenu());
        EXPECT_THAT(rowTitles(*row->submenu()), ElementsAre("Loading…"));
        auto* source = delegateOf(*row)->source.asFolder();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->url.path(), model->location->resolve()->first.path());
        EXPECT_EQ(source->remainingDepth, depth);
        // A folder the user put in the menu starts out as within the user's folders, and the rows
        // listed below it inherit that flag.
        EXPECT_TRUE(source->withinUserFolders);
        EXPECT_TRUE(row->image());
    }
}

// The row is built without Command and still reveals on a Command-click, so "invoke:" reads the
// modifiers at the moment of the click. One click must not do both, hence the exact counts of one
// opened and one revealed.
TEST_F(MenuBuilderTest, ChoosingAFileRowOpensItAndWithCommandRevealsIt) {
    auto url = make("notes.txt");
    auto row = menu::makeMenuItem(fileMenuItem(url), false);
    click(*row);
    click(*row, modifier::command);
    ASSERT_EQ(workspace().opened.size(), 1u);
    EXPECT_EQ(workspace().opened[0].path(), url.path());
    ASSERT_EQ(workspace().revealed.size(), 1u);
    EXPECT_EQ(workspace().revealed[0][0].path(), url.path());
}

// The second argument says whether Command was held as the menu was built. A folder row normally
// has no action because it opens a submenu; with the flag set it gains a reveal action. Recent
// items have no single folder to show, so their row stays without one.
TEST_F(MenuBuilderTest, WithCommandAtBuildFolderRowsWithAFolderRevealIt) {
    auto folderRow = menu::makeMenuItem(fileMenuItem(make("Projects/")), true);
    auto itemsRow = menu::makeMenuItem(item(MenuItemKind::pomodeckRevelaItems), true);
    auto recentRow = menu::makeMenuItem(item(MenuItemKind::recentItems), true);
    auto plainRow = menu::makeMenuItem(fileMenuItem(make("Other/")), false);
    EXPECT_EQ(folderRow->action(), "revealInFinder:");
    EXPECT_EQ(itemsRow->action(), "revealInFinder:");
    EXPECT_EQ(recentRow->action(), "");
    EXPECT_EQ(plainRow->action(), "");
    // Building with Command is not enough to reveal anything. The action checks the modifiers
    // again when clicked, so a plain click on the same row does nothing.
    click(*itemsRow);
    EXPECT_TRUE(workspace().revealed.empty());
    click(*itemsRow, modifier::command);
    EXPECT_EQ(workspace().revealed, (std::vector<std::vector<Url>>{{menu::itemsFolderURL()}}));
}

TEST_F(MenuBuilderTest, TheDockMenuComesFromTheBundlesResource) {
    auto row = menu::makeMenuItem(item(MenuItemKind::dockMenu), false);
    EXPECT_EQ(row->title(), "Dock");
    // A superset match keeps the test independent of whatever further rows the resource lists.
    EXPECT_THAT(rowTitles(*row->submenu()),
                testing::IsSupersetOf({"Dock Hiding", "Position Dock on Left"}));
    // Kept for the run: the file is not read again.
    platform::mainBundle().setResourcesFolder(temp.mkdir("elsewhere"));
    EXPECT_EQ(menu::makeMenuItem(item(MenuItemKind::dockMenu), false)->submenu()->numberOfItems(),
              row->submenu()->numberOfItems());
}

// Anything but an array of dictionaries counts as an empty template: a lone dictionary, an array
// of strings, text that does not parse, or no file. The row itself survives and shows "No Items".
TEST_F(MenuBuilderTest, ADockMenuResourceOfTheWrongShapeGivesNoItems) {
    struct Case {
        std::string name;
        std::string contents;
    };
    std::vector<Case> table{
        {"dictionary", "<plist><dict><key>Kind</key><string>DockHiding</string></dict></plist>"},
        {"array of texts", "<plist><array><string>DockHiding</string></array></plist>"},
        {"not a property list", "Kind = DockHiding"},
        {"missing", ""},
    };
    for (auto& c : table) {
        // Each case on a fresh system, which reads the resource anew.
        auto fixtures = platform::System::install(std::make_unique<platform::sim::SimSystem>());
        auto folder = temp.mkdir("bundle-" + c.name);
        // A case without contents writes no file, so its folder exists but has no DockMenu.plist
        // in it.
        if (!c.contents.empty())
            temp.write("bundle-" + c.name + "/DockMenu.plist", c.contents);
        platform::mainBundle().setResourcesFolder(folder);
        EXPECT_TRUE(menu::dockMenuTemplate().empty()) << c.name;
        auto row = menu::makeMenuItem(item(MenuItemKind::dockMenu), false);
        EXPECT_THAT(rowTitles(*row->submenu()), ElementsAre("No Items")) << c.name;
        platform::System::install(std::move(fixtures));
    }
}

// The two counts come from separate domains and differ (3 and 2), so a badge read from the wrong
// domain would show. Giving the preferences item children changes its row to a submenu without
// costing it the badge, and the App Store row gets none even while updates are pending.
TEST_F(MenuBuilderTest, BadgeKindsCarryTheirCountAsBuilt) {
    setAttentionCount(3);
    writeDomain("com.apple.SoftwareUpdate",
                {{"LastRecommendedUpdatesAvailable", PlistValue::integer(2)}});
    auto withChildren = item(MenuItemKind::systemPrefs);
    withChildren.children.push_back(item(MenuItemKind::sleep));
    struct Case {
        MenuItem model;
        std::optional<platform::MenuBadge> badge;
    };
    std::vector<Case> table{
        {item(MenuItemKind::systemPrefs), platform::MenuBadge::updates(3)},
        {withChildren, platform::MenuBadge::updates(3)},
        {item(MenuItemKind::simpleSystemPrefs), platform::MenuBadge::updates(3)},
        {item(MenuItemKind::softwareUpdate), platform::MenuBadge::updates(2)},
        {item(MenuItemKind::appStore), std::nullopt},
        {item(MenuItemKind::sleep), std::nullopt},
    };
    for (auto& c : table)
        EXPECT_EQ(menu::makeMenuItem(c.model, false)->badge(), c.badge) << c.model.displayTitle();
    EXPECT_TRUE(menu::makeMenuItem(withChildren, false)->submenu()->itemAtIndex(0)->isEnabled());
    // Zero means no badge at all, not a badge reading 0. It also shows that the count is read
    // again for a row built later.
    setAttentionCount(0);
    EXPECT_EQ(menu::makeMenuItem(item(MenuItemKind::systemPrefs), false)->badge(), std::nullopt);
}

// Names ignore case, and the function keys run in sequence from 0xF704: F5 is 0xF704 + 4 = 0xF708
// and F15 is 0xF704 + 14 = 0xF712, the last one accepted. The number must be written plainly, so
// "f05" and "f+5" are refused although a lenient number parser would take both.
TEST_F(MenuBuilderTest, KeyEquivalentsOfNamedKeys) {
    struct Case {
        std::string name;
        std::optional<std::string> character;
    };
    std::vector<Case> table{
        {"esc", utf8(0x1B)},    {"ESC", utf8(0x1B)},   {"f1", utf8(0xF704)},  {"F5", utf8(0xF708)},
        {"f15", utf8(0xF712)},  {"f16", std::nullopt}, {"f0", std::nullopt},  {"f", std::nullopt},
        {"esc2", std::nullopt}, {"f05", std::nullopt}, {"f+5", std::nullopt}, {"", std::nullopt},
    };
    for (auto& c : table)
        EXPECT_EQ(menu::namedKeyEquivalent(c.name), c.character) << c.name;
}

TEST_F(MenuBuilderTest, KeyEquivalentsAndTheirMasks) {
    // A capital letter is stored in lower case with Shift in the mask, because an upper-case key
    // equivalent would imply Shift by itself.
    auto shifted = key("P");
    shifted.shift = true;
    auto controlled = key("k");
    controlled.control = true;
    // Command belongs to the mask unless this is set, which is why the expected mask is Control
    // alone.
    controlled.noCommand = true;
    KeyEquivalentSpec unknownName;
    // A name outside the known range ends up exactly like having no spec: an empty key with the
    // default Command mask.
    unknownName.trigger = KeyEquivalentSpec::Trigger::named("f20");
    KeyEquivalentSpec escape;
    escape.trigger = KeyEquivalentSpec::Trigger::named("esc");
    escape.option = true;
    struct Case {
        std::optional<KeyEquivalentSpec> spec;
        std::string key;
        std::uint64_t mask;
    };
    std::vector<Case> table{
        {std::nullopt, "", modifier::command},
        {shifted, "p", modifier::shift | modifier::command},
        {controlled, "k", modifier::control},
        {unknownName, "", modifier::command},
        {escape, utf8(0x1B), modifier::option | modifier::command},
    };
    for (auto& c : table) {
        auto row = MenuRow::make("row");
        menu::applyKeyEquivalent(*row, c.spec);
        EXPECT_EQ(row->keyEquivalent(), c.key);
        EXPECT_EQ(row->keyEquivalentModifierMask(), c.mask);
    }
}

// An alternate takes its primary's place while Option is held, so its mask is the primary's plus
// Option. For Command-A that gives Command-Option-A. If the primary already uses Option the two
// could not be told apart, and the alternate is left out. Without a key the primary's mask is
// cleared to 0, not left at Command, and the alternate's is Option alone.
TEST_F(MenuBuilderTest, TheAlternateRuleInAStaticSubmenu) {
    // Without this application the item has no alternate, and the two-row cases would fail for an
    // unrelated reason.
    workspace().applications["com.apple.SystemProfiler"] = make("Profiler.app/");
    auto about = [](std::optional<KeyEquivalentSpec> spec) {
        auto made = item(MenuItemKind::aboutThisMac);
        made.keyEquivalent = std::move(spec);
        return made;
    };
    struct Case {
        std::optional<KeyEquivalentSpec> spec;
        std::vector<std::string> titles;
        std::uint64_t primaryMask;
        std::uint64_t alternateMask;
    };
    std::vector<Case> table{
        {key("a"),
         {"About This Computer", "System Information"},
         modifier::command,
         modifier::command | modifier::option},
        {key("a", true), {"About This Computer"}, modifier::command | modifier::option, 0},
        {std::nullopt, {"About This Computer", "System Information"}, 0, modifier::option},
    };
    for (auto& c : table) {
        auto parent = item(MenuItemKind::submenu, "Parent");
        parent.children.push_back(about(c.spec));
        auto submenu = menu::makeMenuItem(parent, false)->submenu();
        EXPECT_EQ(rowTitles(*submenu), c.titles);
        EXPECT_EQ(submenu->itemAtIndex(0)->keyEquivalentModifierMask(), c.primaryMask);
        if (c.titles.size() == 2) {
            auto alternate = submenu->itemAtIndex(1);
            EXPECT_TRUE(alternate->isAlternate());
            EXPECT_EQ(alternate->keyEquivalentModifierMask(), c.alternateMask);
            // The menu pairs a row with its alternate when they are adjacent and share the same
            // key, so the key is copied even when it is empty.
            EXPECT_EQ(alternate->keyEquivalent(), submenu->itemAtIndex(0)->keyEquivalent());
            // Tracking the menu with no modifier held shows the pair as one row, though the menu
            // contains two.
            EXPECT_THAT(platform::sim::SimMenuTracking(*submenu).titles(),
                        ElementsAre("About This Computer"));
        }
    }
}

// Both ways of reaching the alternate depend on the lookup: the direct call gives null and the
// submenu simply has one row. Registering the application afterwards changes the next call, so the
// answer is looked up anew.
TEST_F(MenuBuilderTest, SystemInformationIsAnAlternateOnlyWhereItsApplicationIsInstalled) {
    EXPECT_EQ(menu::alternateItem(item(MenuItemKind::aboutThisMac)), nullptr);
    auto parent = item(MenuItemKind::submenu, "Parent");
    parent.children.push_back(item(MenuItemKind::aboutThisMac));
    EXPECT_THAT(rowTitles(*menu::makeMenuItem(parent, false)->submenu()),
                ElementsAre("About This Computer"));

    auto profiler = make("Profiler.app/");
    workspace().applications["com.apple.SystemProfiler"] = profiler;
    auto alternate = menu::alternateItem(item(MenuItemKind::aboutThisMac));
    ASSERT_TRUE(alternate);
    EXPECT_EQ(alternate->title(), "System Information");
    EXPECT_TRUE(alternate->image());
    click(*alternate);
    EXPECT_EQ(workspace().opened, std::vector<Url>{profiler});
}

// A missing place disables the row but keeps the user's title and key, so the entry stays
// recognisable in the menu.
TEST_F(MenuBuilderTest, AKindWhosePlaceIsMissingIsADisabledRowThatSaysWhy) {
    auto& places = sim().get<platform::sim::SimSystemPlaces>();
    using Place = platform::SystemPlace;
    struct Case {
        MenuItemKind::Case kind;
        Place place;
        const char* reason;
    };
    std::vector<Case> table{
        {MenuItemKind::dockMenu, Place::dock, "This desktop has no Dock."},
        {MenuItemKind::dockPosLeft, Place::dock, "This desktop has no Dock."},
        {MenuItemKind::dockPrefs, Place::dock, "This desktop has no Dock."},
        {MenuItemKind::aboutThisMac, Place::aboutPage,
         "This desktop has no page about this computer."},
        {MenuItemKind::softwareUpdate, Place::softwareUpdate,
         "This desktop has no software updater."},
        {MenuItemKind::appStore, Place::softwareCenter, "This desktop has no software center."},
        {MenuItemKind::simpleSystemPrefs, Place::settings,
         "This desktop has no settings application."},
        {MenuItemKind::forceQuit, Place::taskManager, "This desktop has no task manager."},
        {MenuItemKind::location, Place::networkLocations,
         "The network-location tool is not installed on this computer."},
        {MenuItemKind::shortcuts, Place::shortcuts,
         "The Shortcuts command-line tool is not installed on this computer."},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.reason);
        auto made = item(c.kind, "Mine");
        made.keyEquivalent = key("k");
        // The previous pass left its place missing, so the list is cleared first. The working row
        // proves that the reason comes from the missing place and not from the kind itself.
        places.missing = {};
        auto working = menu::makeMenuItem(made, false);
        EXPECT_EQ(working->toolTip(), std::nullopt);
        places.missing = {c.place};
        auto row = menu::makeMenuItem(made, false);
        EXPECT_EQ(row->title(), "Mine");
        EXPECT_FALSE(row->isEnabled());
        EXPECT_EQ(row->toolTip(), c.reason);
        // This holds for the Dock menu as well, which has a submenu when the place exists.
        EXPECT_EQ(row->submenu(), nullptr);
        EXPECT_EQ(row->keyEquivalent(), "k");
        // A hot key on it does nothing either: no script runs, no alert shows.
        menu::performMenuItem(made);
        EXPECT_TRUE(sim().get<platform::sim::SimScriptRunner>().executed.empty());
        EXPECT_TRUE(alerts().shown.empty());
        EXPECT_TRUE(workspace().opened.empty());
    }
    // Inside a submenu such a row keeps its position next to the working ones. It is not dropped
    // as a hidden child would be.
    places.missing = {Place::dock};
    auto docked = item(MenuItemKind::submenu, "Parent");
    docked.children = {item(MenuItemKind::dockHiding), item(MenuItemKind::sleep)};
    auto submenu = menu::makeMenuItem(docked, false)->submenu();
    ASSERT_EQ(submenu->numberOfItems(), 2);
    EXPECT_FALSE(submenu->itemAtIndex(0)->isEnabled());
    EXPECT_TRUE(submenu->itemAtIndex(1)->isEnabled());
}

// The custom title applies to the primary row alone; the alternate is named after its own kind but
// takes over the key. Sleep has no forced counterpart and gives null.
TEST_F(MenuBuilderTest, ASessionItemsAlternateIsItsForcedKind) {
    auto restart = item(MenuItemKind::restart, "Reboot Now");
    restart.keyEquivalent = key("r");
    auto row = menu::makeMenuItem(restart, false);
    auto alternate = menu::alternateItem(restart);
    EXPECT_EQ(row->title(), "Reboot Now");
    ASSERT_TRUE(alternate);
    EXPECT_EQ(alternate->title(), "Restart");
    EXPECT_EQ(alternate->keyEquivalent(), "r");
    EXPECT_EQ(menu::alternateItem(item(MenuItemKind::shutdown))->title(), "Shut Down");
    EXPECT_EQ(menu::alternateItem(item(MenuItemKind::sleep)), nullptr);
}

// The alternate names the application it would quit, so it needs a name that is present and not
// empty. This program's own process is ruled out by its identifier, even though it has a name.
TEST_F(MenuBuilderTest, ForceQuitsAlternateNeedsAnotherNamedFrontmostApplication) {
    auto forceQuit = item(MenuItemKind::forceQuit);
    struct Case {
        std::optional<platform::FrontmostApplication> frontmost;
        bool hasAlternate;
    };
    std::vector<Case> table{
        {std::nullopt, false},
        {platform::FrontmostApplication{app().pid, "Pomodeck Revela", std::nullopt}, false},
        {platform::FrontmostApplication{77, std::nullopt, std::nullopt}, false},
        {platform::FrontmostApplication{77, "", std::nullopt}, false},
        {platform::FrontmostApplication{77, "Editor", std::nullopt}, true},
    };
    for (auto& c : table) {
        workspace().frontmost = c.frontmost;
        EXPECT_EQ(menu::alternateItem(forceQuit) != nullptr, c.hasAlternate);
    }
}

TEST_F(MenuBuilderTest, TheForceQuitAlternateEndsTheApplicationOrSaysItCouldNot) {
    auto editor = make("editor.desktop");
    workspace().frontmost = platform::FrontmostApplication{77, "Editor", editor};
    auto forceQuit = item(MenuItemKind::forceQuit);
    forceQuit.keyEquivalent = key("q", true);
    // The key already uses Option, yet an alternate comes back. The rule that omits it in that
    // case is applied when rows are put into a submenu, not in this function.
    auto alternate = menu::alternateItem(forceQuit);
    EXPECT_EQ(alternate->title(), "Force Quit Editor");
    EXPECT_EQ(alternate->keyEquivalent(), "q");
    EXPECT_TRUE(alternate->image());
    // The application is captured as the menu was built.
    workspace().frontmost.reset();
    click(*alternate);
    EXPECT_EQ(workspace().terminated, std::vector<std::int32_t>{77});
    EXPECT_TRUE(alerts().shown.empty());
    // The same row is clicked again, now with a workspace that refuses. The alert appears on
    // failure alone, as the empty list after the first click confirms.
    workspace().refusesTermination = true;
    click(*alternate);
    ASSERT_EQ(alerts().shown.size(), 1u);
    EXPECT_EQ(alerts().shown[0].messageText, "“Editor” could not be quit.");
    EXPECT_EQ(alerts().shown[0].informativeText,
              "It may have already quit, or the system may be preventing it from being quit.");
}

// Quit needs both flags: asking for it without Option adds nothing, as the first case shows.
// Option by itself brings in the update check.
TEST_F(MenuBuilderTest, TheFooterFollowsOptionAndTheQuitRow) {
    struct Case {
        bool option;
        bool addQuit;
        std::vector<std::string> titles;
    };
    std::vector<Case> table{
        {false, true, {"-", "Customize Pomodeck Revela…"}},
        {true, false, {"-", "Customize Pomodeck Revela…", "Check for Updates…"}},
        {true,
         true,
         {"-", "Customize Pomodeck Revela…", "Check for Updates…", "Quit Pomodeck Revela"}},
    };
    for (auto& c : table) {
        platform::Menu menu;
        menu::appendFooter(menu, c.option, c.addQuit);
        EXPECT_EQ(rowTitles(menu), c.titles);
    }
    platform::Menu menu;
    menu::appendFooter(menu, true, true);
    // In the full footer the separator is at 0, Customize at 1, the update check at 2 and Quit at
    // 3. Adding a row in between shifts these indexes.
    auto customize = menu.itemAtIndex(1);
    EXPECT_EQ(customize->keyEquivalent(), ",");
    EXPECT_EQ(customize->keyEquivalentModifierMask(), modifier::command);
    auto quit = menu.itemAtIndex(3);
    EXPECT_EQ(quit->keyEquivalent(), "q");
    EXPECT_EQ(quit->image(), std::nullopt);
    click(*quit);
    EXPECT_EQ(app().terminateCalls, 1);
    click(*customize);
    EXPECT_GE(app().activateCalls, 1);
}

TEST_F(MenuBuilderTest, CheckForUpdatesIsEnabledWhenTheUpdaterCanCheckAsTheMenuIsBuilt) {
    auto& updater = shell::QVRTUpdater::shared();
    auto* framework = sim().get<platform::sim::SimSoftwareUpdate>().updater();
    ASSERT_TRUE(framework);
    for (bool canCheck : {false, true}) {
        framework->frameworkSetCanCheck(canCheck);
        // The framework's new state reaches the updater through queued work, which must run before
        // the footer is built. The assertion on the updater separates a failure of that step from
        // one in the menu.
        sim().runUntilIdle();
        ASSERT_EQ(updater.canCheckForUpdates(), canCheck);
        platform::Menu menu;
        menu::appendFooter(menu, true, false);
        auto row = menu.itemAtIndex(2);
        EXPECT_EQ(row->title(), "Check for Updates…");
        EXPECT_EQ(row->isEnabled(), canCheck);
        EXPECT_EQ(row->keyEquivalent(), "");
        EXPECT_EQ(row->image(), std::nullopt);
        if (canCheck) {
            click(*row);
            // The disabled pass comes first and does not click, so exactly one check is expected
            // in total.
            EXPECT_EQ(framework->checkCalls, 1);
        }
    }
}

// Quit rows are recognised by identifier, not by title, and the search goes down through nested
// submenus; here the row is two levels deep, in Inner inside Outer.
TEST_F(MenuBuilderTest, AQuitRowAnywhereIsFound) {
    auto quit = item(MenuItemKind::quitPomodeckRevela);
    auto row = menu::makeMenuItem(quit, false);
    EXPECT_EQ(row->identifier(), menu::quitItemIdentifier);
    platform::Menu top;
    top.addItem(menu::makeMenuItem(item(MenuItemKind::sleep), false));
    EXPECT_FALSE(menu::containsQuitItem(top));
    auto outer = item(MenuItemKind::submenu, "Outer");
    auto inner = item(MenuItemKind::submenu, "Inner");
    inner.children.push_back(quit);
    outer.children.push_back(inner);
    top.addItem(menu::makeMenuItem(outer, false));
    EXPECT_TRUE(menu::containsQuitItem(top));
    auto hiddenQuit = quit;
    hiddenQuit.isHidden = true;
    platform::Menu other;
    // A hidden Quit item gives null, and the guard keeps that out of the menu. The menu therefore
    // counts as having no Quit row.
    if (auto hiddenRow = menu::makeMenuItem(hiddenQuit, false))
        other.addItem(hiddenRow);
    EXPECT_FALSE(menu::containsQuitItem(other));
}

// The Quit row shows the application's own icon, so it has no image until one is set.
TEST_F(MenuBuilderTest, IconsFollowTheShowIconsPreference) {
    auto url = make("notes.txt");
    EXPECT_TRUE(menu::makeMenuItem(fileMenuItem(url), false)->image());
    EXPECT_TRUE(menu::makeMenuItem(item(MenuItemKind::quitPomodeckRevela), false)->image() ==
                std::nullopt);
    app().icon = platform::sim::SimWorkspace::makeIcon(64, 1);
    // Despite its name this clears the cache; the result is not used. Icons looked up before the
    // application had one must not be served again.
    menu::iconCache().empty();
    EXPECT_TRUE(menu::makeMenuItem(item(MenuItemKind::quitPomodeckRevela), false)->image());
    // Turning the preference off works without clearing the cache, so it is consulted on each
    // build, ahead of any icon remembered from before.
    preferences().setShowIcons(false);
    EXPECT_EQ(menu::makeMenuItem(fileMenuItem(url), false)->image(), std::nullopt);
    EXPECT_EQ(menu::makeMenuItem(item(MenuItemKind::quitPomodeckRevela), false)->image(),
              std::nullopt);
}

// Adds a helper for rows made from listed entries, which go through entryItem instead of
// makeMenuItem.
class EntryRowsTest : public MenuBuilderTest {
protected:
    // Both URLs get the same value, though rows use them for different things: url is what a click
    // opens, fileURL is what a Command-click reveals. With no URL the entry has nothing to open.
    menu::DynamicEntry entry(std::string title, std::optional<Url> url) {
        menu::DynamicEntry made;
        made.title = std::move(title);
        made.url = url;
        made.fileURL = url;
        return made;
    }
};

// The cases differ in how much of the row survives. An unavailable entry keeps its icon but turns
// into a disabled italic note with the reason as tooltip, even though it has a URL. An entry
// without a URL is disabled and has no icon either.
TEST_F(EntryRowsTest, EachKindOfEntryGetsItsRow) {
    menu::DynamicEntry separator;
    separator.isSeparator = true;
    EXPECT_TRUE(menu::entryItem(separator, 3, false, true)->isSeparator());

    auto unavailable = entry("Pane", make("pane.appex/"));
    unavailable.unavailabilityReason = "Not here.";
    auto note = menu::entryItem(unavailable, 3, false, false);
    EXPECT_FALSE(note->isEnabled());
    EXPECT_EQ(note->toolTip(), "Not here.");
    ASSERT_TRUE(note->attributedTitle());
    EXPECT_TRUE(note->attributedTitle()->font.italic);
    EXPECT_TRUE(note->image());

    auto bare = entry("Address", std::nullopt);
    auto disabled = menu::entryItem(bare, 3, false, false);
    EXPECT_FALSE(disabled->isEnabled());
    EXPECT_EQ(disabled->image(), std::nullopt);

    auto file = entry("notes", make("notes.txt"));
    auto row = menu::entryItem(file, 3, false, false);
    EXPECT_EQ(row->action(), "invoke:");
    EXPECT_TRUE(row->image());
    EXPECT_EQ(row->keyEquivalent(), "");
    click(*row);
    EXPECT_EQ(workspace().opened, std::vector<Url>{*file.url});
}

// Each level uses up one step of depth: a folder entry made with 2 hands 1 to its submenu. At 0 it
// gets no submenu and opens like a file, which ends the nesting. The within-user-folders flag is
// passed down unchanged in both states.
TEST_F(EntryRowsTest, AFolderListsWhileDepthRemainsAndHandsOnWhoseFolderItIs) {
    auto folder = entry("Sub", make("Sub/"));
    folder.isDirectory = true;
    for (bool within : {true, false}) {
        auto row = menu::entryItem(folder, 2, false, within);
        ASSERT_TRUE(row->submenu());
        auto* source = delegateOf(*row)->source.asFolder();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->remainingDepth, 1);
        EXPECT_EQ(source->withinUserFolders, within);
        EXPECT_TRUE(row->image());
    }
    auto atTheBottom = menu::entryItem(folder, 0, false, true);
    EXPECT_EQ(atTheBottom->submenu(), nullptr);
    EXPECT_EQ(atTheBottom->action(), "invoke:");
    auto withCommand = menu::entryItem(folder, 1, true, true);
    EXPECT_EQ(withCommand->action(), "revealInFinder:");
}

// Three things are needed for the window submenu: a process identifier on the entry, the
// preference, and the workspace's trusted flag. They are switched on one after another, and the
// submenu appears with the last.
TEST_F(EntryRowsTest, ARunningApplicationGetsItsWindowsWhenAllowed) {
    auto editor = entry("Editor", make("editor.desktop"));
    editor.processIdentifier = 77;
    auto plain = menu::entryItem(editor, 1, false, false);
    EXPECT_EQ(plain->submenu(), nullptr);
    preferences().setShowsApplicationWindows(true);
    workspace().trusted = false;
    EXPECT_EQ(menu::entryItem(editor, 1, false, false)->submenu(), nullptr);
    workspace().trusted = true;
    auto row = menu::entryItem(editor, 1, false, false);
    ASSERT_TRUE(row->submenu());
    EXPECT_THAT(rowTitles(*row->submenu()), ElementsAre("Loading…"));
    // Unlike a folder row, this one keeps an action beside its submenu, so clicking the row itself
    // still opens the application.
    EXPECT_EQ(row->action(), "openApplication:");
    auto* source = delegateOf(*row)->source.asApplicationWindows();
    ASSERT_TRUE(source);
    EXPECT_EQ(source->processIdentifier, 77);
    EXPECT_TRUE(row->image());
    click(*row);
    EXPECT_EQ(workspace().opened, std::vector<Url>{*editor.url});
    click(*row, modifier::command);
    EXPECT_EQ(workspace().revealed, (std::vector<std::vector<Url>>{{*editor.fileURL}}));
}

TEST_F(EntryRowsTest, NotesUseTheItalicFontWhenThereIsOne) {
    EXPECT_TRUE(menu::noteItem("Note", "tip")->attributedTitle()->font.italic);
}

// The fallback changes the font and nothing else: the note still has an attributed title, and its
// plain title stays the same.
TEST_F(EntryRowsTest, WithoutAnItalicFontNotesUseThePlainMenuFont) {
    simFonts().hasItalic = false;
    auto note = menu::noteItem("Note", "tip");
    EXPECT_EQ(note->attributedTitle()->font, platform::fonts().menuFont(0));
    EXPECT_EQ(note->title(), "Note");
}
