/*
 * Runs a MenuStore over defaults held in memory and checks what a load, an edit or a save leaves
 * in the tree, in the stored value, in the log and in the hot keys. An edit changes the store's
 * tree, which is then encoded and written through the defaults to the domain; after a commit the
 * items also go to the hot key center. The domain counts attempted writes and can refuse them, so
 * a test can tell an edit that saved nothing from a save that failed. A test calls open() before
 * it touches the fixture's store, defaults or domain.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

#include "model/hotkey_center.h"
#include "model/menu_store.h"
#include "model/stored_menu.h"
#include "platform/defaults/defaults_domain.h"
#include "platform/defaults/file_defaults_domain.h"
#include "platform/defaults/user_defaults.h"
#include "platform/sim/sim_hot_keys.h"
#include "platform/sim/sim_log.h"
#include "platform/sim/sim_system_places.h"
#include "support/bookmark_data.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using model::ItemLocation;
using model::KeyEquivalentSpec;
using model::MenuInsertionPoint;
using model::MenuItem;
using model::MenuItemKind;
using model::MenuStore;
using platform::PlistValue;
using platform::Uuid;

namespace {

// A domain in memory that counts its writes and can be made to refuse them.
class CountingDomain : public platform::DefaultsDomain {
public:
    explicit CountingDomain(PlistValue stored) : stored_(std::move(stored)) {}
    PlistValue read() override { return stored_; }
    // The attempt is counted before the refusal, so writes also rises for a write that fails, and
    // a count of 0 means that none was tried. A refused write leaves the stored dictionary as it
    // was.
    std::expected<void, platform::Failure> write(const PlistValue& dictionary) override {
        ++writes;
        if (failing)
            return std::unexpected(platform::Failure::cocoa(platform::cocoa::fileWriteUnknown, ""));
        stored_ = dictionary;
        return {};
    }
    std::expected<std::string, platform::Failure> keepAside(std::string_view key,
                                                            const PlistValue& value) override {
        if (failing)
            return std::unexpected(platform::Failure::cocoa(platform::cocoa::fileWriteUnknown, ""));
        kept.emplace_back(std::string(key), value);
        // The name is made after the value is added, so the first one is "kept 1", the text that a
        // log line is compared with below.
        return "kept " + std::to_string(kept.size());
    }
    int writes = 0;
    bool failing = false;
    std::vector<std::pair<std::string, PlistValue>> kept;

private:
    PlistValue stored_;
};

MenuItem item(MenuItemKind kind, const std::string& title = "",
              std::vector<MenuItem> children = {}) {
    MenuItem made(std::move(kind));
    // An empty title leaves the field unset, so the item shows the default title of its kind.
    if (!title.empty())
        made.title = title;
    made.children = std::move(children);
    return made;
}

KeyEquivalentSpec shortcut(const char* key, bool option = false) {
    KeyEquivalentSpec keySpec;
    // A key longer than one byte is taken as the name of a key, so "f5" is named and "K" is a
    // character.
    keySpec.trigger = std::string_view(key).size() > 1 ? KeyEquivalentSpec::Trigger::named(key)
                                                       : KeyEquivalentSpec::Trigger::character(key);
    keySpec.option = option;
    return keySpec;
}

// Looks at the top level and leaves out children, titles and ids, so menus built separately can be
// compared.
std::vector<int> kinds(const std::vector<MenuItem>& items) {
    std::vector<int> numbers;
    for (const auto& i : items)
        numbers.push_back(i.kind.number());
    return numbers;
}

class MenuStoreTest : public SimTest {
protected:
    // A store over defaults that hold the given values.
    MenuStore& open(PlistValue::Dictionary stored = {}) {
        // The old store works on the old defaults, so it has to go before they are replaced.
        store_.reset();
        auto domain = std::make_unique<CountingDomain>(PlistValue::dictionary(std::move(stored)));
        domain_ = domain.get();
        defaults_ = std::make_unique<platform::UserDefaults>(std::move(domain));
        store_ = std::make_unique<MenuStore>(*defaults_, hotkeys);
        return *store_;
    }
    MenuStore& store() { return *store_; }
    platform::UserDefaults& defaults() { return *defaults_; }
    CountingDomain& domain() { return *domain_; }

    std::optional<PlistValue> stored(const std::string& key = MenuStore::menuKey) {
        return defaults_->objectForKey(key);
    }
    std::vector<MenuItem> storedItems() {
        auto value = stored();
        // ASSERT_TRUE can't be used in a function that returns a value, so a failure is recorded
        // and an empty list returned instead of reading a missing value.
        EXPECT_TRUE(value);
        if (!value)
            return {};
        auto decoded = model::stored_menu::decodeMenu(*value);
        EXPECT_TRUE(decoded);
        return decoded ? *decoded : std::vector<MenuItem>{};
    }
    std::vector<platform::sim::SimHotKeys::Registered> registeredHotKeys() {
        return sim().get<platform::sim::SimHotKeys>().registered();
    }
    std::vector<std::string>& logLines() { return sim().get<platform::sim::SimLog>().lines; }

    // The items must be ones the encoder accepts, since the result is dereferenced straight away.
    static PlistValue encoded(const std::vector<MenuItem>& items) {
        return *model::stored_menu::encodeMenu(items);
    }
    // A stored menu whose second item lacks a required key.
    static PlistValue withOneBadItem() {
        // The first item stays valid, which lets the tests show that one bad item makes the whole
        // menu unreadable.
        auto array = encoded({item(MenuItemKind::sleep), item(MenuItemKind::restart)});
        array.asArray()->at(1).asDictionary()->erase("unrecognizedKeys");
        return array;
    }

    TempDir dir;
    model::HotkeyCenter hotkeys;

private:
    // Points to the domain that defaults_ owns, and is replaced by the next open().
    CountingDomain* domain_ = nullptr;
    std::unique_ptr<platform::UserDefaults> defaults_;
    // Declared last and so destroyed first, while the defaults and the hot key center it works
    // with still exist.
    std::unique_ptr<MenuStore> store_;
};

} // namespace

TEST_F(MenuStoreTest, LoadFallsBackToTheDefaultMenuAndWritesNothing) {
    auto defaultKinds = kinds(model::stored_menu::defaultMenu());
    ASSERT_FALSE(defaultKinds.empty());
    struct Case {
        const char* name;
        std::optional<PlistValue> menu;
    };
    std::vector<Case> cases{
        {"absent", std::nullopt},
        {"wrong type", PlistValue::string("not a menu")},
        {"one bad item", withOneBadItem()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlistValue::Dictionary values;
        if (c.menu)
            values[MenuStore::menuKey] = *c.menu;
        open(values);
        EXPECT_EQ(kinds(store().items()), defaultKinds);
        // An unreadable value must stay where it is until a save has put it aside, so loading may
        // not write over it.
        EXPECT_EQ(domain().writes, 0);
        EXPECT_EQ(stored(), c.menu);
        EXPECT_TRUE(registeredHotKeys().empty());
    }
}

TEST_F(MenuStoreTest, LoadReadsTheStoredMenu) {
    std::vector<MenuItem> items{item(MenuItemKind::sleep, "Nap"),
                                item(MenuItemKind::submenu, "More", {item(MenuItemKind::restart)})};
    items[0].keyEquivalent = shortcut("K", true);
    open({{MenuStore::menuKey, encoded(items)}});
    EXPECT_EQ(store().items(), items);
    EXPECT_TRUE(store().unresolvedItemIDs().empty());
    EXPECT_EQ(domain().writes, 0);
    EXPECT_TRUE(registeredHotKeys().empty()) << "the status item registers hot keys at its start";
}

TEST_F(MenuStoreTest, AStoredMenuKeepsItemsWhosePlacesAreMissing) {
    // Both dock items below lose their place. Neither the load nor the save after the rename may
    // drop them, at the top level or inside the submenu.
    sim().get<platform::sim::SimSystemPlaces>().missing = {platform::SystemPlace::dock};
    std::vector<MenuItem> items{
        item(MenuItemKind::dockMenu),
        item(MenuItemKind::submenu, "More", {item(MenuItemKind::dockHiding)})};
    open({{MenuStore::menuKey, encoded(items)}});
    EXPECT_EQ(store().items(), items);
    // The id made in the test still names the loaded item, as ids are part of the stored form.
    store().setTitle(items[1].id, "Still more");
    items[1].title = "Still more";
    EXPECT_EQ(storedItems(), items);
}

TEST_F(MenuStoreTest, TheFirstSaveKeepsAnUnreadableMenuAside) {
    struct Case {
        const char* name;
        PlistValue menu;
    };
    std::vector<Case> cases{{"wrong type", PlistValue::integer(7)},
                            {"one bad item", withOneBadItem()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open({{MenuStore::menuKey, c.menu}});
        // The log belongs to the simulated system, not to the store, so lines of the previous case
        // would still be there.
        logLines().clear();
        // Removing an unknown id leaves the tree alone but still commits it, which makes it a
        // plain way to force a save.
        store().removeItems({Uuid::random()});
        using Kept = std::vector<std::pair<std::string, PlistValue>>;
        EXPECT_EQ(domain().kept, (Kept{{MenuStore::menuKey, c.menu}}));
        EXPECT_EQ(logLines(), std::vector<std::string>{
                                  "Pomodeck Revela: the stored menu could not be read; it is "
                                  "kept in kept 1"});
        EXPECT_EQ(storedItems(), store().items());

        // Once aside, it is not kept again.
        store().removeItems({Uuid::random()});
        EXPECT_EQ(domain().kept.size(), 1u);
    }
}

TEST_F(MenuStoreTest, AReadableOrAbsentMenuIsNotKeptAside) {
    open({{MenuStore::menuKey, encoded({item(MenuItemKind::sleep)})}});
    store().commitItems({item(MenuItemKind::restart)});
    EXPECT_TRUE(domain().kept.empty());
    open();
    store().commitItems({item(MenuItemKind::restart)});
    EXPECT_TRUE(domain().kept.empty());
}

TEST_F(MenuStoreTest, AnUnreadableMenuStaysWhileSavesFail) {
    auto bad = withOneBadItem();
    open({{MenuStore::menuKey, bad}});
    // With the domain refusing, the old value can neither be put aside nor written over.
    domain().failing = true;
    store().commitItems({item(MenuItemKind::sleep)});
    domain().failing = false;
    EXPECT_EQ(stored(), bad);
    EXPECT_TRUE(domain().kept.empty());
    // The store must still know that the stored value is unreadable; had the failed save cleared
    // that, this save would overwrite the menu without keeping it.
    store().commitItems({item(MenuItemKind::sleep)});
    ASSERT_EQ(domain().kept.size(), 1u);
    EXPECT_EQ(domain().kept[0].second, bad);
}

TEST_F(MenuStoreTest, AnUnreadableMenuIsKeptInAFileBesideTheSettings) {
    const auto settings = dir.path() / "App.plist";
    auto bad = withOneBadItem();
    ASSERT_TRUE(platform::FileDefaultsDomain(settings).write(PlistValue::dictionary(
        {{MenuStore::menuKey, bad}, {"ShowIcons", PlistValue::boolean(false)}})));
    // Built straight on a file domain instead of through open(), because the name of the kept file
    // comes from the settings file: App.plist and the key Menu give App.plist.Menu.unreadable.
    platform::UserDefaults defaults(std::make_unique<platform::FileDefaultsDomain>(settings));
    MenuStore fileStore(defaults, hotkeys);
    fileStore.commitItems({item(MenuItemKind::sleep)});

    const auto kept = dir.path() / "App.plist.Menu.unreadable";
    ASSERT_TRUE(std::filesystem::exists(kept));
    std::ifstream in(kept, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(platform::readPropertyList(bytes), bad);
    ASSERT_FALSE(logLines().empty());
    EXPECT_NE(logLines().back().find(kept.string()), std::string::npos) << logLines().back();
    // The settings file holds the new menu and everything else it held.
    platform::UserDefaults again(std::make_unique<platform::FileDefaultsDomain>(settings));
    EXPECT_EQ(model::stored_menu::decodeMenu(*again.objectForKey(MenuStore::menuKey)),
              fileStore.items());
    EXPECT_EQ(again.objectForKey("ShowIcons"), PlistValue::boolean(false));
}

TEST_F(MenuStoreTest, CommitSavesAndRegistersTheHotKeysAnew) {
    open();
    std::vector<MenuItem> items{item(MenuItemKind::sleep),
                                item(MenuItemKind::submenu, "More", {item(MenuItemKind::restart)})};
    items[0].keyEquivalent = shortcut("K", true);
    items[1].children[0].keyEquivalent = shortcut("f5");
    store().commitItems(items);
    EXPECT_EQ(store().items(), items);
    EXPECT_EQ(storedItems(), items);
    EXPECT_EQ(hotkeys.menuItems, items);
    using platform::hot_key_modifier::command;
    using platform::hot_key_modifier::option;
    auto registered = registeredHotKeys();
    ASSERT_EQ(registered.size(), 2u);
    EXPECT_EQ(registered[0].keyCode, 40); // K
    EXPECT_EQ(registered[0].modifiers, command | option);
    EXPECT_EQ(registered[1].keyCode, 96); // F5
    EXPECT_EQ(registered[1].modifiers, command);

    // Clearing the shortcut takes its hot key away.
    store().setKeyEquivalent(items[0].id, std::nullopt);
    // Two were registered before, so a single one left shows that a commit replaces the hot keys
    // instead of adding to them.
    ASSERT_EQ(registeredHotKeys().size(), 1u);
    EXPECT_EQ(registeredHotKeys()[0].keyCode, 96);
    EXPECT_FALSE(storedItems()[0].keyEquivalent);
}

TEST_F(MenuStoreTest, CommitResolvesLocationsBeforeSaving) {
    auto file = dir.write("Report.txt", "x");
    auto missing = dir.path() / "Gone.txt";
    open();
    MenuItem present = item(MenuItemKind::fsObject);
    // The fields are bookmark, path and display name. With just a path, the pass has to find the
    // file and fill in the other two.
    present.location = ItemLocation{std::nullopt, file.string(), std::nullopt};
    MenuItem absent = item(MenuItemKind::fsObject);
    absent.location = ItemLocation{std::nullopt, missing.string(), "Gone"};
    store().commitItems({item(MenuItemKind::submenu, "Files", {present}), absent});

    auto saved = storedItems();
    ASSERT_EQ(saved.size(), 2u);
    const auto& savedPresent = saved[0].children.at(0);
    ASSERT_TRUE(savedPresent.location);
    EXPECT_TRUE(savedPresent.location->bookmark);
    EXPECT_EQ(savedPresent.location->path, file.string());
    EXPECT_EQ(savedPresent.location->displayName, "Report.txt");
    EXPECT_EQ(saved[1].location, absent.location) << "an unresolved location stays as it was";
    EXPECT_EQ(store().unresolvedItemIDs(), (model::ItemIDSet{absent.id}));

    // When the file comes back, the next pass resolves it.
    dir.write("Gone.txt", "back");
    store().removeItems({Uuid::random()});
    EXPECT_TRUE(store().unresolvedItemIDs().empty());
    EXPECT_TRUE(store().items()[1].location->bookmark);
}

TEST_F(MenuStoreTest, AFileItemDoesNotFollowItsInodeToAnUnrelatedFile) {
    // The birth time is what tells a new file on a reused inode from the old one; without it the
    // case can't be shown.
    if (!bookmark_data::keepsBirthTimes(dir.path()))
        GTEST_SKIP() << dir.path() << " keeps no birth times";
    auto report = dir.write("Report.txt", "v1");
    auto notes = dir.write("Notes.txt", "v1");
    open();
    // Has to run while the original files exist, so that the bookmarks describe them and not their
    // successors.
    auto fileItem = [](const std::filesystem::path& path) {
        MenuItem made = item(MenuItemKind::fsObject);
        made.location = ItemLocation::forFileURL(platform::Url::fileURLWithPath(path.string()));
        return made;
    };
    MenuItem deleted = fileItem(report);
    MenuItem saved = fileItem(notes);
    // New files must be born measurably later than these two, or their birth times could be equal
    // and the inode would seem to match.
    bookmark_data::waitForLaterBirths(notes);
    // Report.txt is deleted and Notes.txt saved over by an editor; new files take both inodes.
    std::filesystem::remove(report);
    // The rename puts another file at the same path, so Notes.txt keeps its name but not its
    // inode.
    std::filesystem::rename(dir.write(".Notes.txt.tmp", "v2"), notes);
    // Whether a file system hands a freed inode out again can't be relied on, so the bookmark is
    // edited to carry the inode of a new, unrelated file.
    deleted.location->bookmark =
        bookmark_data::withInodeOf(*deleted.location->bookmark, dir.write("New 1.txt", ""));
    saved.location->bookmark =
        bookmark_data::withInodeOf(*saved.location->bookmark, dir.write("New 2.txt", ""));
    store().commitItems({deleted, saved});

    // The rewritten file is found through its path; the deleted one has nothing at its path and
    // must not turn into New 1.txt.
    EXPECT_EQ(store().unresolvedItemIDs(), (model::ItemIDSet{deleted.id}));
    auto stored = storedItems();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].location, deleted.location) << "kept as it was";
    EXPECT_EQ(stored[1].location->path, notes.string());
    EXPECT_EQ(stored[1].location->displayName, "Notes.txt");

    // Back at its path, the deleted file resolves again.
    dir.write("Report.txt", "v2");
    store().removeItems({Uuid::random()});
    EXPECT_TRUE(store().unresolvedItemIDs().empty());
    EXPECT_EQ(store().items()[0].location->path, report.string());
}

TEST_F(MenuStoreTest, LoadResolvesLocationsButSavesNothing) {
    auto file = dir.write("Notes.txt", "x");
    MenuItem withPath = item(MenuItemKind::fsObject);
    withPath.location = ItemLocation{std::nullopt, file.string(), std::nullopt};
    auto original = encoded({withPath});
    open({{MenuStore::menuKey, original}});
    // The bookmark is filled in memory alone; the stored item keeps just its path until something
    // is saved.
    EXPECT_TRUE(store().items()[0].location->bookmark);
    EXPECT_EQ(domain().writes, 0);
    EXPECT_EQ(stored(), original);
}

TEST_F(MenuStoreTest, SaveFailuresAreLoggedAndTheEditStays) {
    open({{MenuStore::menuKey, encoded({item(MenuItemKind::sleep)})}});
    auto before = stored();

    domain().failing = true;
    store().commitItems({item(MenuItemKind::restart)});
    domain().failing = false;
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_EQ(logLines()[0],
              "Pomodeck Revela: could not save menu to Menu: " +
                  platform::Failure::cocoa(platform::cocoa::fileWriteUnknown, "").description);
    // The edit isn't rolled back when the save fails. The enumerator converts to the kind's
    // number, here 27.
    EXPECT_EQ(kinds(store().items()), (std::vector<int>{MenuItemKind::restart}));
    EXPECT_EQ(stored(), before);

    // A tree too deep to store is refused by the encoder; the stored value stays.
    MenuItem deep = item(MenuItemKind::submenu);
    // The start is one level and each round wraps one more around it, so the tree ends one level
    // over the limit: with a limit of 3, three rounds would give four levels.
    for (int level = 1; level <= model::maximumItemDepth; ++level)
        deep = item(MenuItemKind::submenu, "", {deep});
    auto encodeFailure = model::stored_menu::encodeMenu({deep});
    ASSERT_FALSE(encodeFailure);
    store().commitItems({deep});
    ASSERT_EQ(logLines().size(), 2u);
    EXPECT_EQ(logLines()[1],
              "Pomodeck Revela: could not save menu to Menu: " + encodeFailure.error().description);
    EXPECT_EQ(stored(), before);
}

TEST_F(MenuStoreTest, EditsThatChangeNothingSaveNothing) {
    open({{MenuStore::menuKey,
           encoded({item(MenuItemKind::submenu, "S", {item(MenuItemKind::sleep)})})}});
    auto submenu = store().items()[0].id;
    auto child = store().items()[0].children[0].id;
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    // An empty set of ids is an edit of nothing, while a set with an unknown id does commit, as
    // another test shows.
    std::vector<Case> cases{
        {"insert nothing", [&] { store().insertItems({}, MenuInsertionPoint::topLevelEnd); }},
        {"insert into a missing parent",
         [&] {
             store().insertItems({item(MenuItemKind::restart)}, {Uuid::random(), 0});
         }},
        {"remove an empty set", [&] { store().removeItems({}); }},
        {"delete a missing item",
         [&] { EXPECT_EQ(store().deleteItem(Uuid::random()), std::nullopt); }},
        {"move into its own child",
         [&] {
             store().moveItems(std::vector{submenu}, {child, 0});
         }},
        {"move to a missing parent",
         [&] {
             store().moveItems(std::vector{child}, {Uuid::random(), 0});
         }},
        {"shortcut of a missing item",
         [&] { store().setKeyEquivalent(Uuid::random(), shortcut("K")); }},
        {"title of a missing item", [&] { store().setTitle(Uuid::random(), "X"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit();
        // The cases share one store, so the counts add up over them and have to stay at their
        // starting values.
        EXPECT_EQ(domain().writes, 0);
        EXPECT_EQ(hotkeys.nextHotKeyID(), 1u);
        EXPECT_TRUE(hotkeys.menuItems.empty());
    }
}

TEST_F(MenuStoreTest, EditsCommitTheirResult) {
    open({{MenuStore::menuKey,
           encoded({item(MenuItemKind::sleep, "A"), item(MenuItemKind::submenu, "B"),
                    item(MenuItemKind::restart, "C")})}});
    auto a = store().items()[0].id;
    auto b = store().items()[1].id;
    auto c = store().items()[2].id;

    // A copy of an item already in the tree comes in with a new id.
    auto copyOfA = store().items()[0];
    // B is an empty submenu, so the point lies inside it and the copy becomes its child.
    auto inserted = store().insertItems({copyOfA}, store().insertionPointForSelection(b));
    ASSERT_EQ(inserted.size(), 1u);
    EXPECT_NE(inserted[0], a);
    ASSERT_NE(store().findItem(inserted[0]), nullptr);
    EXPECT_EQ(store().childrenOf(b).size(), 1u);
    EXPECT_EQ(storedItems(), store().items());

    // Gives C A B, with the copy still inside B. The place right after C at the top level is then
    // index 1.
    store().moveItems(std::vector{c}, {std::nullopt, 0});
    EXPECT_EQ(store().items()[0].id, c);
    EXPECT_EQ(storedItems(), store().items());
    // Found where the move put it, not where it was.
    EXPECT_EQ(store().insertionPointForSelection(c), (MenuInsertionPoint{std::nullopt, 1}));
    // The addresses are compared: the store returns a pointer to its own element, not to a copy.
    EXPECT_EQ(store().findItem(c), &store().items()[0]);

    EXPECT_EQ(store().deleteItem(c), a);
    EXPECT_EQ(store().findItem(c), nullptr);
    EXPECT_EQ(storedItems(), store().items());

    // Unknown ids still commit the unchanged tree.
    auto writes = domain().writes;
    store().removeItems({Uuid::random()});
    EXPECT_EQ(domain().writes, writes + 1);
    store().removeItems({b});
    EXPECT_EQ(store().items().size(), 1u);
    EXPECT_EQ(storedItems(), store().items());
}

TEST_F(MenuStoreTest, RenameSavesButRegistersNoHotKeys) {
    MenuItem sleep = item(MenuItemKind::sleep, "Nap");
    sleep.keyEquivalent = shortcut("K");
    open({{MenuStore::menuKey, encoded({sleep})}});
    store().commitItems(store().items());
    auto nextID = hotkeys.nextHotKeyID();
    auto registered = hotkeys.menuItems;

    store().setTitle(sleep.id, "Rest");
    EXPECT_EQ(store().items()[0].title, "Rest");
    EXPECT_EQ(storedItems()[0].title, "Rest");
    // An unchanged next id shows that the rename didn't register the hot keys again. The center
    // therefore still holds the item under its old title, "Nap".
    EXPECT_EQ(hotkeys.nextHotKeyID(), nextID);
    EXPECT_EQ(hotkeys.menuItems, registered);

    // An empty title is stored as no title, just like nullopt, and the display falls back to the
    // default of the kind.
    store().setTitle(sleep.id, "");
    EXPECT_EQ(storedItems()[0].title, std::nullopt);
    EXPECT_EQ(store().items()[0].displayTitle(), "Sleep");
    store().setTitle(sleep.id, "Rest");
    store().setTitle(sleep.id, std::nullopt);
    EXPECT_EQ(storedItems()[0].title, std::nullopt);
}

TEST_F(MenuStoreTest, ObserversOfItemsHearEveryPassAndRename) {
    open();
    struct Case {
        const char* name;
        std::function<void()> edit;
    };
    std::vector<Case> cases{
        {"commit of the same tree", [&] { store().commitItems(store().items()); }},
        {"rename of a missing item", [&] { store().setTitle(Uuid::random(), "X"); }},
        {"move",
         [&] {
             store().moveItems(std::vector{store().items()[0].id}, {std::nullopt, 99});
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int calls = 0;
        // The first function is run at once and what it reads is watched; the second is called
        // when that changes. Both watches are set before the edit, and anew for each case.
        platform::withObservationTracking([&] { (void)store().items(); }, [&] { ++calls; });
        // Finding an item reads the items too, so a view that only looks items up follows them.
        int findCalls = 0;
        platform::withObservationTracking([&] { (void)store().findItem(Uuid::random()); },
                                          [&] { ++findCalls; });
        c.edit();
        // One notice per edit: not none when the tree stays the same, as with the missing item,
        // and not two when an edit has several steps.
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(findCalls, 1);
    }
}

TEST_F(MenuStoreTest, ObserversOfTheUnresolvedSetHearOnlyChanges) {
    open();
    MenuItem missing = item(MenuItemKind::fsObject);
    missing.location = ItemLocation{std::nullopt, (dir.path() / "nothing").string(), "nothing"};
    int calls = 0;
    // A watch ends with its first notice, so it is set again after a call has been counted.
    auto follow = [&] {
        platform::withObservationTracking([&] { (void)store().unresolvedItemIDs(); },
                                          [&] { ++calls; });
    };
    follow();
    store().commitItems({item(MenuItemKind::sleep)});
    EXPECT_EQ(calls, 0);
    store().commitItems({missing});
    EXPECT_EQ(calls, 1);
    follow();
    store().commitItems({missing, item(MenuItemKind::sleep)});
    EXPECT_EQ(calls, 1);
    store().commitItems({item(MenuItemKind::sleep)});
    EXPECT_EQ(calls, 2);
}
