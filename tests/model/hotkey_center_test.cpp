#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "model/hotkey_center.h"
#include "model/keyboard_layout.h"
#include "platform/notification_center.h"
#include "platform/sim/sim_hot_keys.h"
#include "platform/sim/sim_keyboard_input.h"
#include "support/sim_test.h"

using model::HotkeyCenter;
using model::KeyEquivalentSpec;
using model::MenuItem;
using model::MenuItemKind;
using platform::Url;
using platform::sim::SimHotKeys;
using Reason = HotkeyCenter::Conflict::Reason;
namespace modifier = platform::hot_key_modifier;

namespace {

// Sets the trigger alone. The expected rows show that such a spec means command plus the
// character: "k" becomes key code 40 with command.
KeyEquivalentSpec key(std::string character) {
    return KeyEquivalentSpec{KeyEquivalentSpec::Trigger::character(std::move(character))};
}
KeyEquivalentSpec named(std::string name) {
    return KeyEquivalentSpec{KeyEquivalentSpec::Trigger::named(std::move(name))};
}
// Overwrites all four flags, so anything set on the spec before is lost. Command is part of the
// shortcut unless noCommand is true, which is why that flag is phrased as a negative.
KeyEquivalentSpec with(KeyEquivalentSpec keySpec, bool shift, bool option, bool control,
                       bool noCommand = false) {
    keySpec.shift = shift;
    keySpec.option = option;
    keySpec.control = control;
    keySpec.noCommand = noCommand;
    return keySpec;
}

// An item labelled by its title, so a table can name it.
MenuItem item(std::string title, std::optional<KeyEquivalentSpec> shortcut,
              MenuItemKind kind = MenuItemKind::fsObject, std::vector<MenuItem> children = {}) {
    MenuItem result(std::move(kind));
    result.title = std::move(title);
    result.keyEquivalent = std::move(shortcut);
    result.children = std::move(children);
    return result;
}
// Works on its own copy of the item, so it can wrap a call to item() inside the table.
MenuItem hidden(MenuItem value) {
    value.isHidden = true;
    return value;
}

// Gives std::map an order over targets by comparing their values. The order itself has no meaning
// for the tests; it serves lookup only.
struct TargetLess {
    bool operator()(const HotkeyCenter::Target& a, const HotkeyCenter::Target& b) const {
        return a.value < b.value;
    }
};
using Labels = std::map<HotkeyCenter::Target, std::string, TargetLess>;

// Walks the tree and maps each item's id to its title, children included. Each title is
// dereferenced directly, so the items must come from item(), which sets one.
void collect(const std::vector<MenuItem>& items, Labels& labels) {
    for (const auto& entry : items) {
        labels[HotkeyCenter::Target::item(entry.id)] = *entry.title;
        collect(entry.children, labels);
    }
}

// One key as the test sees it, used both for the expected rows and for what the registry reports.
// Equality lets whole vectors be compared, and the stream operator makes a mismatch print as a
// label with its key code and modifiers.
struct Registered {
    std::string label;
    std::uint16_t keyCode;
    std::uint32_t modifiers;
    friend bool operator==(const Registered&, const Registered&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Registered& r) {
        return out << r.label << " key " << r.keyCode << " mods " << r.modifiers;
    }
};
using ConflictRow = std::tuple<std::string, std::string, Reason>;

// One run of reload(): menu, files and refused are the input, registered and conflicts the
// expected result. Registrations are a vector because their order is checked; conflicts are a set,
// so their order is left open.
struct ReloadCase {
    std::string name;
    std::vector<MenuItem> menu;
    std::vector<std::pair<std::string, KeyEquivalentSpec>> files; // path, shortcut
    // Key code and modifier pairs that the simulated system turns down for the length of this row.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> refused;
    std::vector<Registered> registered; // in identifier order
    std::set<ConflictRow> conflicts;
};

constexpr std::uint32_t cmd = modifier::command;

// The shortcut's glyph text decides who wins, and the first to claim a text keeps it even without
// getting a key. With ⌘K refused, item A is listed as refused and file /f, asking for the same
// text, as taken rather than tried again. In the same way "!" has no key on the layout, yet Bang
// still blocks /bang.
std::vector<ReloadCase> reloadCases() {
    // Files go in code point order of their paths: /B, /a/x, /a/y, /b/z, /c, as "B" (0x42) comes
    // before "a" (0x61). So /B gets ⌘J, and /a/y and /b/z are taken. The folder row depends on
    // dropping the final slash: /x/N is a prefix of /x/N.txt and sorts first, while with its slash
    // (0x2F) it would sort after the dot (0x2E) and lose ⌘K.
    return {
        {"an empty menu and no files register nothing", {}, {}, {}, {}, {}},
        {"a menu item wins over a file with the same glyph text",
         {item("A", key("k"))},
         {{"/f", key("k")}},
         {},
         {{"A", 40, cmd}},
         {{"/f", "⌘K", Reason::taken}}},
        {"a refused item still takes its glyph text from the file",
         {item("A", key("k"))},
         {{"/f", key("k")}},
         {{40, cmd}},
         {},
         {{"A", "⌘K", Reason::refused}, {"/f", "⌘K", Reason::taken}}},
        {"files register in path order, upper case first",
         {},
         {{"/b/z", key("j")},
          {"/a/y", key("j")},
          {"/B", key("j")},
          {"/c", key("1")},
          {"/a/x", key("2")}},
         {},
         {{"/B", 38, cmd}, {"/a/x", 19, cmd}, {"/c", 18, cmd}},
         {{"/a/y", "⌘J", Reason::taken}, {"/b/z", "⌘J", Reason::taken}}},
        {"a folder is ordered by its path without the final slash",
         {},
         {{"/x/N.txt", key("k")}, {"/x/N/", key("k")}},
         {},
         {{"/x/N/", 40, cmd}},
         {{"/x/N.txt", "⌘K", Reason::taken}}},
        {"depth first, a parent before its children, an earlier submenu before later items",
         {item("Sub", key("l"), MenuItemKind::submenu, {item("Child", key("m"))}),
          item("Later", key("m")), item("Last", key("l"))},
         {},
         {},
         {{"Sub", 37, cmd}, {"Child", 46, cmd}},
         {{"Later", "⌘M", Reason::taken}, {"Last", "⌘L", Reason::taken}}},
        {"kinds that no longer act are passed over, their children are not",
         {item("Command", key("n"), MenuItemKind::menuCommand, {item("Inside", key("o"))}),
          item("OpenWith", key("p"), MenuItemKind::openWith),
          item("Unknown", key("p"), MenuItemKind::unknownKind("Bogus")),
          item("Dock", key("p"), MenuItemKind::dockPosRight), item("Free", key("n"))},
         {},
         {},
         {{"Inside", 31, cmd}, {"Dock", 35, cmd}, {"Free", 45, cmd}},
         {}},
        {"hidden items and items without a shortcut",
         {item("Plain", std::nullopt), hidden(item("Hidden", key("h"))),
          item("Separator", key("g"), MenuItemKind::separator)},
         {},
         {},
         {{"Hidden", 4, cmd}, {"Separator", 5, cmd}},
         {}},
        {"glyph texts compare upper-cased: k and K collide",
         {item("Lower", key("k")), item("Upper", key("K"))},
         {},
         {},
         {{"Lower", 40, cmd}},
         {{"Upper", "⌘K", Reason::taken}}},
        {"no key on the layout is listed and still takes the glyph text",
         {item("Bang", with(key("!"), true, false, false)), item("Space", key(" ")),
          item("F16", named("f16"))},
         {{"/bang", with(key("!"), true, false, false)}},
         {},
         {},
         {{"Bang", "⇧⌘!", Reason::noKey},
          {"Space", "⌘ ", Reason::noKey},
          {"F16", "⌘F16", Reason::noKey},
          {"/bang", "⇧⌘!", Reason::taken}}},
        {"modifiers and named keys",
         {item("All", with(key("k"), true, true, true)),
          item("F5", with(named("F5"), false, false, false, true)),
          item("Esc", with(named("esc"), false, false, true, true))},
         {},
         {},
         {{"All", 40, modifier::command | modifier::shift | modifier::option | modifier::control},
          {"F5", 96, 0},
          {"Esc", 53, modifier::control}},
         {}},
    };
}

// Fixture with short access to the simulated registry and the shared center. Some tests count
// identifiers from 1, so they need a center that has handed out none before the test starts.
class HotkeyCenterTest : public SimTest {
protected:
    SimHotKeys& keys() { return sim().get<SimHotKeys>(); }
    HotkeyCenter& center() { return HotkeyCenter::shared(); }
};

} // namespace

TEST_F(HotkeyCenterTest, ReloadRegistersItemsThenFilesAndListsConflicts) {
    for (const auto& c : reloadCases()) {
        SCOPED_TRACE(c.name);
        for (auto [code, modifiers] : c.refused)
            keys().refuse(code, modifiers);
        Labels labels;
        collect(c.menu, labels);
        center().menuItems = c.menu;
        center().fileHotkeys.clear();
        for (const auto& [path, shortcut] : c.files) {
            center().fileHotkeys[Url::fileURLWithPath(path)] = shortcut;
            labels[HotkeyCenter::Target::file(Url::fileURLWithPath(path))] = path;
        }
        auto firstID = center().nextHotKeyID();
        center().reload();

        std::vector<Registered> registered;
        auto expectedID = firstID;
        for (const auto& entry : keys().registered()) {
            EXPECT_EQ(entry.id.signature, platform::fourCharCode("PDRV"));
            EXPECT_EQ(entry.id.id, expectedID++);
            auto it = center().registrations().find(entry.id.id);
            ASSERT_NE(it, center().registrations().end());
            registered.push_back({labels[it->second.target], entry.keyCode, entry.modifiers});
            EXPECT_EQ(center().conflictOf(it->second.target), nullptr);
        }
        EXPECT_EQ(registered, c.registered);
        EXPECT_EQ(center().registrations().size(), c.registered.size());

        std::set<ConflictRow> conflicts;
        for (const auto& conflict : center().conflicts()) {
            conflicts.insert({labels[conflict.target], conflict.shortcut, conflict.reason});
            // Found by its target alone, as the editor's rows look for it.
            EXPECT_EQ(center().conflictOf(conflict.target), &conflict);
        }
        EXPECT_EQ(conflicts, c.conflicts);
        for (auto [code, modifiers] : c.refused)
            keys().allow(code, modifiers);
    }
}

// Two items over two reloads use identifiers 1 to 4, so the next is 5. With ⌘A then refused, B
// alone registers: it takes 5, and the next becomes 6.
TEST_F(HotkeyCenterTest, IdentifiersCountUpAcrossReloadsAndRefusalsTakeNone) {
    center().menuItems = {item("A", key("a")), item("B", key("b"))};
    center().reload();
    center().reload();
    EXPECT_EQ(center().nextHotKeyID(), 5u);
    ASSERT_EQ(keys().registered().size(), 2u); // the first reload's keys were unregistered
    EXPECT_EQ(keys().registered()[0].id.id, 3u);
    EXPECT_EQ(keys().registered()[1].id.id, 4u);

    keys().refuse(0, cmd); // ⌘A
    center().reload();
    EXPECT_EQ(center().nextHotKeyID(), 6u);
    ASSERT_EQ(keys().registered().size(), 1u);
    EXPECT_EQ(keys().registered()[0].id.id, 5u);
    // Three reloads still leave one event handler, so reloading does not install another each
    // time.
    EXPECT_EQ(keys().handlerCount(), 1u);
}

TEST_F(HotkeyCenterTest, UnregisterAllReleasesEveryKeyAndForgetsTheConflicts) {
    keys().refuse(11, cmd); // ⌘B
    center().menuItems = {item("A", key("a")), item("B", key("b"))};
    center().reload();
    ASSERT_EQ(center().conflicts().size(), 1u);
    auto refused = center().conflicts().begin()->target;
    ASSERT_NE(center().conflictOf(refused), nullptr);
    center().unregisterAll();
    EXPECT_TRUE(keys().registered().empty());
    EXPECT_TRUE(center().registrations().empty());
    EXPECT_TRUE(center().conflicts().empty());
    EXPECT_EQ(center().conflictOf(refused), nullptr);
}

// The menu is kept in a local variable because the expected target is built from its item's id.
TEST_F(HotkeyCenterTest, PressReachesOnTriggerWithTheTarget) {
    auto menu = std::vector<MenuItem>{item("A", with(key("k"), false, true, false))};
    center().menuItems = menu;
    center().fileHotkeys[Url::fileURLWithPath("/doc.txt")] = named("f5");
    std::vector<HotkeyCenter::Target> triggered;
    center().onTrigger = [&](HotkeyCenter::Target target) { triggered.push_back(target); };
    center().reload();

    EXPECT_TRUE(keys().press(40, modifier::command | modifier::option));
    // The file's spec leaves noCommand unset, so F5 is registered with command and a bare key code
    // 96 would not be the same combination.
    EXPECT_TRUE(keys().press(96, cmd));
    EXPECT_EQ(triggered,
              (std::vector{HotkeyCenter::Target::item(menu[0].id),
                           HotkeyCenter::Target::file(Url::fileURLWithPath("/doc.txt"))}));
}

// Three kinds of press must pass without effect: one with no callback set, one carrying an
// identifier from before a reload, and one carrying an identifier that was not handed out.
TEST_F(HotkeyCenterTest, StaleOrUnhandledPressesAreIgnored) {
    center().menuItems = {item("A", key("a"))};
    center().reload();
    int calls = 0;
    keys().press(0, cmd); // no onTrigger yet
    center().onTrigger = [&](const HotkeyCenter::Target&) { ++calls; };
    // Gives A the identifier 2, which leaves 1 stale for the delivery below.
    center().reload();
    keys().deliver({HotkeyCenter::signature, 1}); // registered by the first reload only
    keys().deliver({HotkeyCenter::signature, 99});
    EXPECT_EQ(calls, 0);
    // A press of the live key still counts, so the zero above does not come from a callback that
    // is never reached.
    keys().press(0, cmd);
    EXPECT_EQ(calls, 1);
}

// The callback empties the menu, reloads and clears onTrigger while it is itself running. The
// center has to keep the callable alive until it returns, and the target has to outlive the
// registration it came from.
TEST_F(HotkeyCenterTest, CallbackMayReloadAndReplaceItself) {
    auto menu = std::vector<MenuItem>{item("A", key("a"))};
    center().menuItems = menu;
    // Captures large enough to live on the heap, so a callback destroyed under itself shows.
    auto received = std::make_shared<std::optional<HotkeyCenter::Target>>();
    std::string padding(64, 'x');
    // Taking the target by value gives the callback its own copy, still valid after reload() has
    // dropped the registration.
    center().onTrigger = [this, received, padding](HotkeyCenter::Target target) {
        center().menuItems.clear();
        center().reload();
        center().onTrigger = nullptr;
        *received = target;
        // Reads a captured value after onTrigger was reset, which works only if the running
        // callable has not been destroyed.
        EXPECT_EQ(padding.size(), 64u);
    };
    center().reload();
    ASSERT_TRUE(keys().press(0, cmd));
    EXPECT_EQ(*received, HotkeyCenter::Target::item(menu[0].id));
    EXPECT_TRUE(keys().registered().empty());
}

// The shortcut is stored as a character and turned into a key code at reload. "z" is key code 6 on
// the US layout and 16 on the German one, where Z and Y change places.
TEST_F(HotkeyCenterTest, CharacterShortcutsFollowTheLayoutOnReload) {
    center().menuItems = {item("Z", key("z"))};
    // The center is reloaded by this observer, so the test holds on to it until the end.
    auto listener = platform::notificationCenter().observe(model::keyboardLayoutChangedName,
                                                           [&] { center().reload(); });
    center().reload();
    ASSERT_EQ(keys().registered().size(), 1u);
    EXPECT_EQ(keys().registered()[0].keyCode, 6);

    sim().get<platform::sim::SimKeyboardInput>().select(platform::sim::SimKeyLayout::german());
    // Lets the layout notification and the reload it causes run before the registry is read.
    sim().runUntilIdle();
    ASSERT_EQ(keys().registered().size(), 1u);
    EXPECT_EQ(keys().registered()[0].keyCode, 16);
}

// U+00C9 and E followed by U+0301 are canonically equivalent, so conflicts that differ only in
// this spelling must be equal, and equal values must have equal hashes.
TEST(HotkeyCenterTypes, TargetsAndConflictsCompareByCaseAndPayload) {
    auto id = platform::Uuid::random();
    auto url = Url::fileURLWithPath("/a");
    EXPECT_EQ(HotkeyCenter::Target::item(id), HotkeyCenter::Target::item(id));
    EXPECT_NE(HotkeyCenter::Target::item(id), HotkeyCenter::Target::file(url));
    HotkeyCenter::Conflict composed{HotkeyCenter::Target::file(url), "⌘\u00c9", Reason::taken};
    HotkeyCenter::Conflict decomposed{HotkeyCenter::Target::file(url), "⌘E\u0301", Reason::taken};
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(composed.hash(), decomposed.hash());
}

// The comparison uses decoded paths: a space (0x20) sorts before "!" (0x21), whereas its coded
// form begins with "%" (0x25) and would sort after. "Z" (0x5A) comes before "a" (0x61), and "e"
// before U+00E9. A path is not less than itself, as an ordered container requires.
TEST(FilePathOrder, ComparesPathsAsCodePoints) {
    model::FilePathOrder less;
    EXPECT_TRUE(less(Url::fileURLWithPath("/Z"), Url::fileURLWithPath("/a")));
    EXPECT_TRUE(less(Url::fileURLWithPath("/a b"), Url::fileURLWithPath("/a!"))); // not "%20"
    EXPECT_TRUE(less(Url::fileURLWithPath("/e"), Url::fileURLWithPath("/\u00e9")));
    EXPECT_FALSE(less(Url::fileURLWithPath("/b"), Url::fileURLWithPath("/b")));
}

TEST(FilePathOrder, ComparesFromTheFirstDifferenceAsTheWholePathsDecode) {
    auto url = [](std::string_view text) { return *Url::parse(text); };
    struct Case {
        const char* before;
        const char* after;
    };
    for (auto c : std::initializer_list<Case>{
             // The difference splits an escape: "%" stands for itself before a non-digit.
             {"file:///x/%g", "file:///x/%41"},
             {"file:///x/%4g", "file:///x/%41"},
             {"file:///x/%41", "file:///x/%4A"},
             {"file:///x/%7", "file:///x/%7E"},
             // The same path written two ways: by the URL text.
             {"file:///x/%41", "file:///x/A"},
             // A shared start that is not ASCII, differences that are.
             {"file:///caf%C3%A9/B", "file:///caf%C3%A9/a"},
             {"file:///caf%C3%A9/a", "file:///caf%C3%A9/a%20b"},
             // A difference that is not ASCII is normalised with what stands before it.
             {"file:///x/Cafe", "file:///x/Cafe%CC%81"},
             {"file:///x/Cafe%CC%81", "file:///x/Caf%C3%A9"},
             {"file:///x/Caf%C3%A9", "file:///x/Caf%C3%A9s"},
             {"file:///x/Cafe%CC%81", "file:///x/Caf%C3%A9s"},
         }) {
        model::FilePathOrder less;
        EXPECT_TRUE(less(url(c.before), url(c.after))) << c.before << " < " << c.after;
        EXPECT_FALSE(less(url(c.after), url(c.before))) << c.after << " < " << c.before;
    }
}

TEST(FileHotkeyMap, MadeFromPairsAsInsertingThemOneByOneWould) {
    auto url = [](std::string_view text) { return *Url::parse(text); };
    using Pairs = std::vector<std::pair<Url, KeyEquivalentSpec>>;
    auto ascii = Pairs{{Url::fileURLWithPath("/x/b"), key("1")},
                       {Url::fileURLWithPath("/x/a b"), key("2")},
                       {Url::fileURLWithPath("/x/B"), key("3")},
                       {Url::fileURLWithPath("/x/a", true), key("4")},
                       {Url::fileURLWithPath("/x/a"), key("5")},
                       {url("file:///x/%41"), key("6")},
                       {Url::fileURLWithPath("/x/A"), key("7")},
                       {Url::fileURLWithPath("/x/b"), key("8")}, // replaces the first
                       {Url::fileURLWithPath("/x/a!"), key("9")}};
    auto withOthers = ascii;
    withOthers.push_back({Url::fileURLWithPath("/x/caf\xC3\xA9"), key("A")});
    auto withNul = ascii;
    withNul.push_back({url("file:///x/a%00b"), key("B")});
    auto withWeb = ascii;
    withWeb.push_back({url("https://x/a"), key("C")});
    for (const auto& pairs : {ascii, withOthers, withNul, withWeb, Pairs{}}) {
        model::FileHotkeyMap oneByOne;
        for (const auto& [file, keySpec] : pairs)
            oneByOne.insert_or_assign(file, keySpec);
        auto made = model::makeFileHotkeyMap(pairs);
        EXPECT_EQ(made, oneByOne) << pairs.size();
    }
    EXPECT_EQ(model::makeFileHotkeyMap(ascii).at(Url::fileURLWithPath("/x/b")), key("8"));
}
