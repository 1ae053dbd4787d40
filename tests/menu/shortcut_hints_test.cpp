#include <gmock/gmock.h>

#include "menu/menu_builder.h"
#include "menu/menu_fixture.h"
#include "menu/shortcut_hints.h"

using menu::DynamicEntry;
using model::KeyEquivalentSpec;
using platform::MenuRow;

namespace {

DynamicEntry entry(std::string title, std::optional<KeyEquivalentSpec> hotkey = std::nullopt) {
    DynamicEntry made;
    made.title = std::move(title);
    made.hotkey = std::move(hotkey);
    return made;
}

KeyEquivalentSpec character(std::string text) {
    KeyEquivalentSpec spec;
    spec.trigger = KeyEquivalentSpec::Trigger::character(std::move(text));
    return spec;
}

KeyEquivalentSpec named(std::string name) {
    KeyEquivalentSpec spec;
    spec.trigger = KeyEquivalentSpec::Trigger::named(std::move(name));
    return spec;
}

// Makes one row for each entry, separators included, so that a row and its entry share the same
// index, which the layout relies on.
std::vector<std::shared_ptr<MenuRow>> rowsFor(const std::vector<DynamicEntry>& entries) {
    std::vector<std::shared_ptr<MenuRow>> rows;
    for (auto& e : entries)
        rows.push_back(e.isSeparator ? MenuRow::separator() : MenuRow::make(e.title));
    return rows;
}

} // namespace

class ShortcutHintsTest : public MenuFixture {
protected:
    // Every character of the simulated menu font advances 7 points.
    double width(std::string_view text) {
        return platform::fonts().textWidth(text, platform::fonts().menuFont(0));
    }
};

TEST_F(ShortcutHintsTest, HintsAreTheShortcutsGlyphs) {
    auto shifted = character("p");
    shifted.shift = true;
    auto bare = named("f5");
    bare.noCommand = true;
    auto all = named("f12");
    all.control = all.option = all.shift = true;
    DynamicEntry separator = entry("x", character("a"));
    separator.isSeparator = true;
    struct Case {
        DynamicEntry entry;
        std::optional<std::string> hint;
    };
    std::vector<Case> table{
        {entry("a", shifted), "Shift+Super+P"},
        {entry("a", bare), "F5"},
        {entry("a", named("esc")), "Super+Esc"},
        {entry("a", all), "Ctrl+Alt+Shift+Super+F12"},
        {entry("a"), std::nullopt},
        {separator, std::nullopt},
    };
    for (auto& c : table)
        EXPECT_EQ(menu::shortcutHint(c.entry), c.hint);
}

TEST_F(ShortcutHintsTest, WithoutHintsNoTitleChanges) {
    std::vector<DynamicEntry> entries{entry("One"), entry("Two")};
    auto rows = rowsFor(entries);
    menu::layoutShortcutHints(entries, rows);
    for (auto& row : rows)
        EXPECT_EQ(row->attributedTitle(), std::nullopt);
}

TEST_F(ShortcutHintsTest, HintsEndInOneColumnAfterTheWidestTitle) {
    auto all = named("f12");
    all.control = all.option = all.shift = true;
    DynamicEntry separator = entry("A separator with a long name", character("s"));
    separator.isSeparator = true;
    std::vector<DynamicEntry> entries{entry("Archive", character("a")), entry("Deploy all", all),
                                      separator, entry("Untouched longest title")};
    auto rows = rowsFor(entries);
    menu::layoutShortcutHints(entries, rows);
    double tab = width("Untouched longest title") + 24 + width("Ctrl+Alt+Shift+Super+F12");
    EXPECT_EQ(tab, 23 * 7 + 24 + 24 * 7);
    auto font = platform::fonts().menuFont(0);
    EXPECT_EQ(rows[0]->attributedTitle(),
              (platform::AttributedTitle{"Archive\tSuper+A", font, tab}));
    EXPECT_EQ(rows[1]->attributedTitle(),
              (platform::AttributedTitle{"Deploy all\tCtrl+Alt+Shift+Super+F12", font, tab}));
    EXPECT_EQ(rows[2]->attributedTitle(), std::nullopt);
    EXPECT_EQ(rows[3]->attributedTitle(), std::nullopt);
    EXPECT_EQ(rows[0]->title(), "Archive");
}

TEST_F(ShortcutHintsTest, ANoteKeepsItsItalicsAndAnEmptyTitleStaysAsItIs) {
    std::vector<DynamicEntry> entries{entry("Unavailable", character("u")),
                                      entry("", character("e"))};
    std::vector<std::shared_ptr<MenuRow>> rows{menu::noteItem("Unavailable", "Why"),
                                               MenuRow::make("")};
    menu::layoutShortcutHints(entries, rows);
    ASSERT_TRUE(rows[0]->attributedTitle());
    EXPECT_EQ(rows[0]->attributedTitle()->text, "Unavailable\tSuper+U");
    EXPECT_TRUE(rows[0]->attributedTitle()->font.italic);
    EXPECT_EQ(rows[1]->attributedTitle(), std::nullopt);
}

TEST_F(ShortcutHintsTest, RowsAndEntriesArePairedAsFarAsBothGo) {
    std::vector<DynamicEntry> entries{entry("One", character("o")), entry("Two", character("t"))};
    auto rows = rowsFor({entry("One")});
    menu::layoutShortcutHints(entries, rows);
    EXPECT_EQ(rows[0]->attributedTitle()->text, "One\tSuper+O");
    EXPECT_EQ(rows[0]->attributedTitle()->rightTabStop, width("One") + 24 + width("Super+O"));
}
