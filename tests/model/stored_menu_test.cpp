/*
 * Checks three sources of a menu: a built-in fallback list, an array encoded from items and
 * decoded again, and a property list in the main bundle's resources. Item ids are made anew
 * whenever a fallback or default menu is built, so the tests compare such menus by kind or title
 * instead of as whole items. Tests that want their own resource write it and point the bundle at
 * it before asking for the default menu. The simulated system places are consulted at each such
 * request, so changing the set of missing places changes what the same resource gives.
 */
#include <gtest/gtest.h>

#include "model/menu_item_coding.h"
#include "model/stored_menu.h"
#include "platform/defaults/bundle.h"
#include "platform/defaults/file_defaults_domain.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/sim_system_places.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using model::MenuItemKind;

class StoredMenuTest : public SimTest {};

TEST_F(StoredMenuTest, FallbackMenuHasEightPlainItemsWithNewIds) {
    auto menu = model::stored_menu::fallbackMenu();
    std::vector<MenuItemKind> kinds;
    for (auto& item : menu) {
        kinds.push_back(item.kind);
        EXPECT_FALSE(item.title);
        EXPECT_FALSE(item.location);
        EXPECT_FALSE(item.keyEquivalent);
        EXPECT_TRUE(item.children.empty());
    }
    EXPECT_EQ(kinds, (std::vector<MenuItemKind>{MenuItemKind::aboutThisMac, MenuItemKind::separator,
                                                MenuItemKind::simpleSystemPrefs,
                                                MenuItemKind::customizePomodeckRevela,
                                                MenuItemKind::separator, MenuItemKind::sleep,
                                                MenuItemKind::restart, MenuItemKind::shutdown}));
    // Ids are new at each call and differ within one menu too: the items at 1 and 4 are both
    // separators, yet must not share an id.
    EXPECT_NE(menu[0].id, model::stored_menu::fallbackMenu()[0].id);
    EXPECT_NE(menu[1].id, menu[4].id);
}

namespace {

// A two-level tree whose nested item has every optional field set, next to an item of unknown
// kind. A field or kind lost in coding, even below the top level, then makes the round trip
// compare unequal.
std::vector<model::MenuItem> sampleMenu() {
    model::MenuItem folder(MenuItemKind::fsObject);
    folder.title = "Downloads";
    folder.location =
        model::ItemLocation{std::vector<std::uint8_t>{9, 8, 7}, "/Users/me/Downloads", "Downloads"};
    folder.keyEquivalent =
        model::KeyEquivalentSpec{model::KeyEquivalentSpec::Trigger::character("K")};
    folder.scanDepth = 2;
    folder.unrecognizedKeys = {{"Extra", "3"}};
    model::MenuItem submenu(MenuItemKind::submenu);
    submenu.children = {folder, model::MenuItem(MenuItemKind::unknownKind("Bogus"))};
    return {submenu, model::MenuItem(MenuItemKind::separator)};
}

} // namespace

TEST_F(StoredMenuTest, EncodedMenuIsAnArrayThatDecodesToTheSameItems) {
    auto menu = sampleMenu();
    auto stored = model::stored_menu::encodeMenu(menu);
    ASSERT_TRUE(stored) << stored.error().description;
    ASSERT_TRUE(stored->asArray());
    EXPECT_EQ(stored->asArray()->size(), 2u);
    auto back = model::stored_menu::decodeMenu(*stored);
    ASSERT_TRUE(back) << back.error().description;
    EXPECT_EQ(*back, menu);
}

TEST_F(StoredMenuTest, EncodeMenuRefusesATreeNestedTooDeeply) {
    model::MenuItem item(MenuItemKind::submenu);
    // Each pass wraps the tree in one more parent. With a limit of 3, one level would grow to
    // four, so the result is one level deeper than allowed.
    for (int depth = 1; depth <= model::maximumItemDepth; ++depth) {
        model::MenuItem parent(MenuItemKind::submenu);
        // The tree is moved into the parent first and the parent then takes its place; nothing
        // reads the moved-from item in between.
        parent.children.push_back(std::move(item));
        item = std::move(parent);
    }
    auto refused = model::stored_menu::encodeMenu({item});
    ASSERT_FALSE(refused);
    EXPECT_FALSE(refused.error().description.empty());
    // The only child has exactly the permitted number of levels, so the two checks together pin
    // the limit from both sides.
    EXPECT_TRUE(model::stored_menu::encodeMenu({item.children[0]}));
}

TEST_F(StoredMenuTest, AMenuOfAHundredThousandItemsWithEveryFieldSavesAndLoads) {
    std::vector<model::MenuItem> menu;
    int count = 0;
    while (count < 100'000) {
        model::MenuItem group(MenuItemKind::submenu);
        // A group takes a number of its own, so a full pass uses 25: one group and 24 documents.
        // 100,000 items therefore make 4,000 groups.
        group.title = "Group " + std::to_string(count++);
        for (int i = 0; i < 24 && count < 100'000; ++i, ++count) {
            model::MenuItem item(MenuItemKind::fsObject);
            const auto name = "Document " + std::to_string(count) + ".txt";
            item.title = name;
            // The byte wraps at 256 and the key letter at 26: document 301 gets 80 bytes of value
            // 45 and the letter P.
            item.location = model::ItemLocation{std::vector<std::uint8_t>(80, std::uint8_t(count)),
                                                "/home/me/Documents/" + name, name};
            item.keyEquivalent = model::KeyEquivalentSpec{
                model::KeyEquivalentSpec::Trigger::character(std::string(1, 'A' + count % 26)),
                true, false, true, false};
            item.scanDepth = 2;
            item.unrecognizedKeys = {{"Extra", std::to_string(count)}, {"Label", "kept"}};
            group.children.push_back(std::move(item));
        }
        menu.push_back(std::move(group));
    }
    TempDir dir;
    const auto path = dir.path() / "App.plist";
    {
        // The scope ends the first defaults object before the second opens the same path, so what
        // is loaded below has to come from the file.
        auto array = model::stored_menu::encodeMenu(menu);
        ASSERT_TRUE(array) << array.error().description;
        platform::UserDefaults defaults(std::make_unique<platform::FileDefaultsDomain>(path));
        ASSERT_TRUE(defaults.setObject(std::move(*array), "Menu"));
        ASSERT_TRUE(defaults.setBool(false, "ShowIcons"));
    }
    platform::UserDefaults defaults(std::make_unique<platform::FileDefaultsDomain>(path));
    auto stored = defaults.objectForKey("Menu");
    ASSERT_TRUE(stored);
    // A failed decode compares unequal to the menu, so this checks success and content at once.
    EXPECT_EQ(model::stored_menu::decodeMenu(*stored), menu);
    EXPECT_EQ(defaults.objectForKey("ShowIcons"), platform::PlistValue::boolean(false));
}

TEST_F(StoredMenuTest, OneItemWithoutUnrecognizedKeysFailsTheWholeStoredArray) {
    // The second item, a separator, loses one entry and is otherwise whole. Decoding must then
    // give no menu at all, not a menu of the items that are still good.
    auto stored = *model::stored_menu::encodeMenu(sampleMenu());
    (*stored.asArray())[1].asDictionary()->erase("unrecognizedKeys");
    EXPECT_FALSE(model::stored_menu::decodeMenu(stored));
    // Wrong shapes fail as well: a dictionary in place of the array, and an array whose element is
    // a number instead of an item.
    EXPECT_FALSE(model::stored_menu::decodeMenu(platform::PlistValue::dictionary()));
    EXPECT_FALSE(model::stored_menu::decodeMenu(
        platform::PlistValue::array({platform::PlistValue::integer(1)})));
    // An empty array is a valid menu without items, which callers can tell from a failure.
    EXPECT_EQ(model::stored_menu::decodeMenu(platform::PlistValue::array())->size(), 0u);
}

// Lets a test replace the bundle's default menu resource. A test that never calls useResources or
// sets the folder gets the resource the bundle already has.
class DefaultMenuTest : public StoredMenuTest {
protected:
    // Can be called repeatedly in one test: the file name stays the same, so the latest contents
    // are what the next default menu is built from.
    void useResources(const std::string& contents) {
        folder.write("Default Apple Menu.plist", contents);
        platform::mainBundle().setResourcesFolder(folder.path());
    }
    // The argument is the complete value for the key, its array tags included, so a test can also
    // put a value of the wrong type there.
    static std::string menuDescribing(const std::string& items) {
        return "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>MenuDesc</key>" + items +
               "</dict></plist>";
    }
    // Compares kinds in order and requires that no item has children, because ids differ at each
    // call. The size check comes first and keeps the index within both lists.
    static bool isFallback(const std::vector<model::MenuItem>& menu) {
        auto fallback = model::stored_menu::fallbackMenu();
        if (menu.size() != fallback.size())
            return false;
        for (std::size_t i = 0; i < menu.size(); ++i)
            if (menu[i].kind != fallback[i].kind || !menu[i].children.empty())
                return false;
        return true;
    }
    // A member, so that the folder exists for the whole test and each later request for the
    // default menu can still read from it.
    TempDir folder;
};

TEST_F(DefaultMenuTest, TheShippedDefaultMenuComesFromTheBundle) {
    auto menu = model::stored_menu::defaultMenu();
    ASSERT_FALSE(menu.empty());
    // The fallback also begins with the same kind as the one checked next, so only this line shows
    // that the resource was used.
    EXPECT_FALSE(isFallback(menu));
    EXPECT_EQ(menu.front().kind, MenuItemKind::aboutThisMac);
    EXPECT_NE(menu.front().id, model::stored_menu::defaultMenu().front().id);
}

TEST_F(DefaultMenuTest, AResourceWithItemsGivesThem) {
    useResources(menuDescribing(
        "<array><dict><key>Kind</key><string>Sleep</string></dict>"
        "<dict><key>Kind</key><string>Restart</string><key>Title</key><string>Again</string></dict>"
        "</array>"));
    auto menu = model::stored_menu::defaultMenu();
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].kind, MenuItemKind::sleep);
    EXPECT_EQ(menu[1].title, "Again");
}

TEST_F(DefaultMenuTest, AMissingEmptyOrBrokenResourceGivesTheFallbackMenu) {
    // Nothing has been written to the folder yet, so this is the case of the missing resource. The
    // loop then covers an empty array, a value that is no array, an item without a kind, and text
    // that does not parse.
    platform::mainBundle().setResourcesFolder(folder.path());
    EXPECT_TRUE(isFallback(model::stored_menu::defaultMenu()));
    for (const std::string& contents :
         {menuDescribing("<array/>"), menuDescribing("<string>x</string>"),
          menuDescribing("<array><dict><key>Title</key><string>no kind</string></dict></array>"),
          std::string("not a property list")}) {
        useResources(contents);
        EXPECT_TRUE(isFallback(model::stored_menu::defaultMenu())) << contents;
    }
}

TEST_F(DefaultMenuTest, KindsWhosePlacesAreMissingAreLeftOutAtEveryDepth) {
    useResources(menuDescribing(
        "<array><dict><key>Kind</key><string>AboutThisMac</string></dict>"
        "<dict><key>Kind</key><string>DockMenu</string></dict>"
        "<dict><key>Kind</key><string>Submenu</string><key>Items</key><array>"
        "<dict><key>Kind</key><string>DockHiding</string></dict>"
        "<dict><key>Kind</key><string>ForceQuit</string></dict>"
        "<dict><key>Kind</key><string>Sleep</string></dict></array></dict></array>"));
    // Gives the top-level kinds first and then the kinds of all their children in one list. It
    // looks no deeper than two levels, which is as deep as the resource here goes.
    auto kindsOf = [](const std::vector<model::MenuItem>& items) {
        std::vector<std::vector<int>> levels{{}, {}};
        for (auto& item : items) {
            levels[0].push_back(item.kind.number());
            for (auto& child : item.children)
                levels[1].push_back(child.kind.number());
        }
        return levels;
    };
    using Kind = MenuItemKind;
    // With no place missing, every item comes through, so the gaps found below are due to the
    // missing places and not to the resource.
    EXPECT_EQ(kindsOf(model::stored_menu::defaultMenu()),
              (std::vector<std::vector<int>>{{Kind::aboutThisMac, Kind::dockMenu, Kind::submenu},
                                             {Kind::dockHiding, Kind::forceQuit, Kind::sleep}}));
    // The resource stays as it is. Without the dock, both the top-level dock item and the nested
    // hiding item go; without the task manager, the nested force-quit item goes. The submenu
    // stays, with Sleep left in it.
    auto& places = sim().get<platform::sim::SimSystemPlaces>();
    places.missing = {platform::SystemPlace::dock, platform::SystemPlace::taskManager};
    EXPECT_EQ(kindsOf(model::stored_menu::defaultMenu()),
              (std::vector<std::vector<int>>{{Kind::aboutThisMac, Kind::submenu}, {Kind::sleep}}));

    // A resource whose every item is missing gives the fallback menu, without those either.
    useResources(menuDescribing("<array><dict><key>Kind</key><string>DockMenu</string></dict>"
                                "</array>"));
    // The fallback's eight items lose the about and settings items, which leaves six. The
    // separator that stood between those two would then open the menu, so it goes too, and five
    // remain.
    places.missing = {platform::SystemPlace::dock, platform::SystemPlace::aboutPage,
                      platform::SystemPlace::settings};
    EXPECT_EQ(kindsOf(model::stored_menu::defaultMenu())[0],
              (std::vector<int>{Kind::customizePomodeckRevela, Kind::separator, Kind::sleep,
                                Kind::restart, Kind::shutdown}));
}

TEST_F(DefaultMenuTest, TheShippedMenuWorksOnADesktopWithoutTheOptionalApplications) {
    auto& places = sim().get<platform::sim::SimSystemPlaces>();
    places.missing = {
        platform::SystemPlace::aboutPage,        platform::SystemPlace::softwareUpdate,
        platform::SystemPlace::softwareCenter,   platform::SystemPlace::settings,
        platform::SystemPlace::taskManager,      platform::SystemPlace::dock,
        platform::SystemPlace::networkLocations, platform::SystemPlace::shortcuts};
    std::vector<std::string> titles;
    for (auto& item : model::stored_menu::defaultMenu())
        titles.push_back(item.displayTitle());
    EXPECT_EQ(titles,
              (std::vector<std::string>{"Recent Items", "Pomodeck Revela Items", "-", "Sleep",
                                        "Restart\u2026", "Shut Down\u2026", "-", "Log Out\u2026"}));
    // The assignment replaces the earlier set, so the about page, both software places, settings
    // and the task manager are available again.
    places.missing = {platform::SystemPlace::dock, platform::SystemPlace::networkLocations,
                      platform::SystemPlace::shortcuts};
    titles.clear();
    for (auto& item : model::stored_menu::defaultMenu())
        titles.push_back(item.displayTitle());
    EXPECT_EQ(std::vector<std::string>(titles.begin(), titles.begin() + 5),
              (std::vector<std::string>{"About This Computer", "-", "Software Update\u2026",
                                        "Software\u2026", "Settings\u2026"}));
    // Searches the whole list, since the check above covers only the first five titles.
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Customize Pomodeck Revela\u2026"), 0);
}
