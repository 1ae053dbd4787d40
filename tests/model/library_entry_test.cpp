/*
 * Checks how palette entries are made from property list dictionaries: which ones qualify, where
 * their texts come from, and how the loaded list is sorted and kept. The first suite points the
 * simulated bundle at a temporary folder, so the string table and Library.plist written there are
 * what the model reads. loadLibraryEntries reads the resource on each call, while libraryEntries
 * holds on to its first result. The last suite sets no folder and checks the palette the program
 * ships.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <set>

#include "model/library_entry.h"
#include "platform/defaults/bundle.h"
#include "platform/text/collation.h"
#include "support/sim_test.h"
#include "support/temp_dir.h"

using model::LibraryEntry;
using model::MenuItemKind;
using platform::PlistValue;

namespace {

PlistValue text(const char* value) {
    return PlistValue::string(value);
}

// The default of "YES" is the value that lets an entry qualify, so a caller names appleMenu only
// to break that condition.
PlistValue::Dictionary entry(PlistValue title, PlistValue::Dictionary data,
                             PlistValue appleMenu = PlistValue::string("YES")) {
    return {{"AppleMenu", std::move(appleMenu)},
            {"Title", std::move(title)},
            {"Data", PlistValue::dictionary(std::move(data))}};
}

// The body is pasted in as it stands, so it must already be well-formed XML with its special
// characters escaped.
std::string plistFile(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
           "</plist>\n";
}

std::string entryXml(const std::string& title, const std::string& kind,
                     const std::string& extra = "") {
    return "<dict><key>AppleMenu</key><string>YES</string><key>Title</key><string>" + title +
           "</string><key>Data</key><dict><key>Kind</key><string>" + kind + "</string>" + extra +
           "</dict></dict>";
}

// A test on its own bundle folder, with a string table.
class LibraryEntryTest : public SimTest {
protected:
    // The folder member exists before this body runs, and the string table is in place before a
    // test can look up a text. "Same" maps to itself on purpose: it stands for a translation that
    // adds nothing to its key.
    LibraryEntryTest() {
        folder.write("en.lproj/Localizable.strings",
                     plistFile("<dict><key>Quit Title</key><string>Quit the App</string>"
                               "<key>Quit.Description</key><string>Leaves the app.</string>"
                               "<key>Same</key><string>Same</string></dict>"));
        sim().get<platform::Bundle>().setResourcesFolder(folder.path());
    }
    // Takes bare dictionaries without the surrounding array. A second call replaces the first
    // contents, which the read-once test depends on.
    void writeLibrary(const std::string& entries) {
        folder.write("Library.plist", plistFile("<array>" + entries + "</array>"));
    }
    TempDir folder;
};

// Keeps the order of the entries, so comparing the result also checks the sorting.
std::vector<std::string> titles(const std::vector<LibraryEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& e : entries)
        result.push_back(e.title);
    return result;
}

} // namespace

TEST_F(LibraryEntryTest, EntriesThatDoNotQualifyAreLeftOut) {
    struct Case {
        const char* name;
        PlistValue::Dictionary dictionary;
    };
    // These variants start from a built entry and then lose or change one key, which leaves a
    // single reason for the refusal.
    auto withoutData = entry(text("Sleep"), {});
    withoutData.erase("Data");
    auto dataNotDictionary = entry(text("Sleep"), {});
    dataNotDictionary["Data"] = text("Sleep");
    auto withoutAppleMenu = entry(text("Sleep"), {{"Kind", text("Sleep")}});
    withoutAppleMenu.erase("AppleMenu");
    // AppleMenu must be the exact text "YES": Boolean true and "yes" are both refused. A
    // MenuCommand needs a Command code that the table knows, so a missing code and "zzzz" fail
    // alike.
    std::vector<Case> cases{
        {"AppleMenu a Boolean",
         entry(text("Sleep"), {{"Kind", text("Sleep")}}, PlistValue::boolean(true))},
        {"AppleMenu in lower case", entry(text("Sleep"), {{"Kind", text("Sleep")}}, text("yes"))},
        {"no AppleMenu", withoutAppleMenu},
        {"Title not a text", entry(PlistValue::integer(3), {{"Kind", text("Sleep")}})},
        {"no Data", withoutData},
        {"Data not a dictionary", dataNotDictionary},
        {"template without a Kind", entry(text("Sleep"), {{"Title", text("Sleep")}})},
        {"unrecognised kind", entry(text("Bogus"), {{"Kind", text("Bogus")}})},
        {"command code outside the table",
         entry(text("Cmd"), {{"Kind", text("MenuCommand")}, {"Command", text("zzzz")}})},
        {"command without a code", entry(text("Cmd"), {{"Kind", text("MenuCommand")}})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(model::makeLibraryEntry(c.dictionary), std::nullopt) << c.name;
}

TEST_F(LibraryEntryTest, CommandCodeOfTheTableGivesItsDockKind) {
    // MenuCommand is not kept as the kind; the code "dokh" selects the final one. The id is the
    // entry's Title as written in the dictionary.
    auto made = model::makeLibraryEntry(
        entry(text("Hide"), {{"Kind", text("MenuCommand")}, {"Command", text("dokh")}}));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->templateItem.kind, MenuItemKind::dockHiding);
    EXPECT_EQ(made->id, "Hide");
}

TEST_F(LibraryEntryTest, TitleAndDescriptionComeFromTheStringTableOrFallBack) {
    struct Case {
        const char* name;
        PlistValue::Dictionary dictionary;
        const char* title;
        const char* description;
    };
    // Works on its own copy of the dictionary, so a case can add a description key in the middle
    // of the list.
    auto described = [](PlistValue::Dictionary d, const char* key) {
        d["Description"] = text(key);
        return d;
    };
    // The title is looked up in three steps: the string table, then the Title inside Data, then
    // the entry's own Title. "Nap" has no table entry, so it gives "Take a Nap" when the template
    // has that title and "Nap" when it has none. A description has no such fallback: without a
    // translation it is empty and does not show its key.
    std::vector<Case> cases{
        {"localized title and description",
         described(entry(text("Quit Title"), {{"Kind", text("QuitPomodeckRevela")}}),
                   "Quit.Description"),
         "Quit the App", "Leaves the app."},
        {"no table entry: the template's title",
         entry(text("Nap"), {{"Kind", text("Sleep")}, {"Title", text("Take a Nap")}}), "Take a Nap",
         ""},
        {"no table entry and no template title: the entry's title",
         described(entry(text("Nap"), {{"Kind", text("Sleep")}}), "Nap.Description"), "Nap", ""},
        {"an entry equal to its key counts as none",
         entry(text("Same"), {{"Kind", text("Sleep")}, {"Title", text("Other")}}), "Other", ""},
        {"description not a text", described(entry(text("Nap"), {{"Kind", text("Sleep")}}), ""),
         "Nap", ""},
    };
    // The helper can only store a text, so the wrong type is put in afterwards. This relies on the
    // description case being last; a case appended after it would be changed instead.
    cases.back().dictionary["Description"] = PlistValue::integer(1);
    for (const auto& c : cases) {
        // The trace names the case for the assertions below, including ASSERT_TRUE, which leaves
        // the test at once and skips the remaining cases.
        SCOPED_TRACE(c.name);
        auto made = model::makeLibraryEntry(c.dictionary);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->title, c.title);
        EXPECT_EQ(made->localizedDescription, c.description);
    }
}

TEST_F(LibraryEntryTest, LocalizedOrFallback) {
    // Only a translation that differs from its key is used. An absent key, a value equal to its
    // key and an empty key all give the fallback.
    EXPECT_EQ(model::localizedOrFallback("Quit Title", "F"), "Quit the App");
    EXPECT_EQ(model::localizedOrFallback("Unknown", "F"), "F");
    EXPECT_EQ(model::localizedOrFallback("Same", "F"), "F");
    EXPECT_EQ(model::localizedOrFallback("", "F"), "F");
}

TEST_F(LibraryEntryTest, NeedsFileOnlyForAFileItemWithoutAPath) {
    auto placeholder = model::makeLibraryEntry(entry(text("File"), {{"Kind", text("FSObject")}}));
    auto withPath = model::makeLibraryEntry(
        entry(text("Tmp"), {{"Kind", text("FSObject")}, {"Path", text("/tmp")}}));
    auto other = model::makeLibraryEntry(entry(text("Sleep"), {{"Kind", text("Sleep")}}));
    // The entries are optionals, so this must hold before they are dereferenced below.
    ASSERT_TRUE(placeholder && withPath && other);
    EXPECT_TRUE(placeholder->needsFile());
    EXPECT_FALSE(withPath->needsFile());
    EXPECT_FALSE(other->needsFile());
}

TEST_F(LibraryEntryTest, EntriesSortByTitleInTheFindersOrderAndTiesKeepTheirOrder) {
    // The written order is deliberately unsorted. "alpha" comes before "Alpha" with another kind,
    // so the kinds checked below tell which of the two tied entries came first. "Skipped" has an
    // unknown kind and drops out without harming its neighbours.
    writeLibrary(entryXml("Item 10", "Sleep") + entryXml("beta", "Restart") +
                 entryXml("Item 9", "Shutdown") + entryXml("alpha", "LogOut") +
                 entryXml("Alpha", "Sleep") + entryXml("Skipped", "Bogus"));
    auto entries = model::loadLibraryEntries();
    // Digits compare as numbers, so Item 9 precedes Item 10. Plain byte order would reverse those
    // two and put "Alpha" ahead of "alpha".
    ASSERT_EQ(titles(entries),
              (std::vector<std::string>{"alpha", "Alpha", "beta", "Item 9", "Item 10"}))
        << "when alpha and Alpha compare the same, the resource's order holds";
    EXPECT_EQ(entries[0].templateItem.kind, MenuItemKind::logOut);
    EXPECT_EQ(entries[1].templateItem.kind, MenuItemKind::sleep);
}

TEST_F(LibraryEntryTest, UnreadableOrMisshapenResourceGivesAnEmptyPalette) {
    struct Case {
        const char* name;
        std::optional<std::string> contents; // none: no resource at all
    };
    // A dictionary that does not qualify is merely left out, but an element that is no dictionary
    // empties the whole palette, even next to a good entry.
    std::vector<Case> cases{
        {"missing", std::nullopt},
        {"not a property list", "garbage"},
        {"a dictionary at the top", plistFile("<dict/>")},
        {"an element that is no dictionary",
         plistFile("<array>" + entryXml("Sleep", "Sleep") + "<string>x</string></array>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case wrote. Removing a file that is not there just returns
        // false, so the first case passes through here too.
        std::filesystem::remove(folder.path() / "Library.plist");
        if (c.contents)
            folder.write("Library.plist", *c.contents);
        EXPECT_TRUE(model::loadLibraryEntries().empty());
    }
}

TEST_F(LibraryEntryTest, PaletteIsReadOnceOnFirstUse) {
    writeLibrary(entryXml("Sleep", "Sleep"));
    const auto& first = model::libraryEntries();
    ASSERT_EQ(first.size(), 1u);
    // Copied before the file changes. The later comparison shows that the kept entry still has the
    // same template, beyond the list having the same length.
    auto templateID = first[0].templateItem.id;
    writeLibrary(entryXml("Sleep", "Sleep") + entryXml("Restart", "Restart"));
    EXPECT_EQ(model::libraryEntries().size(), 1u);
    EXPECT_EQ(model::libraryEntries()[0].templateItem.id, templateID);
}

// The palette the program ships.
class ShippedLibraryTest : public SimTest {};

TEST_F(ShippedLibraryTest, OffersEveryKindThatActsOnceWithADescription) {
    const auto& entries = model::libraryEntries();
    // A multiset keeps duplicates, so a kind offered twice is counted as 2 below; a plain set
    // would hide it.
    std::multiset<int> kinds;
    std::set<std::string> ids;
    for (const auto& e : entries) {
        kinds.insert(e.templateItem.kind.number());
        ids.insert(e.id);
        EXPECT_FALSE(e.localizedDescription.empty()) << e.id;
        EXPECT_TRUE(e.templateItem.children.empty()) << e.id;
    }
    // Equal sizes mean that no two entries share an id.
    EXPECT_EQ(ids.size(), entries.size());
    // The two kinds that open the operating system maker's web page are not offered.
    const std::set<int> notOffered{MenuItemKind::getMacOSXSoftware,
                                   MenuItemKind::getMacOSXSoftware2};
    // Relies on the kinds being consecutive integers from separator to dockPosRight. A kind added
    // at either end needs these bounds moved.
    for (int kind = MenuItemKind::separator; kind <= MenuItemKind::dockPosRight; ++kind)
        EXPECT_EQ(kinds.count(kind), notOffered.contains(kind) ? 0u : 1u) << "kind " << kind;
    // Also catches entries whose kind lies outside the loop's range. It uses the last kind's
    // number as the count of kinds, which works when the numbering starts at 1.
    EXPECT_EQ(kinds.size(), MenuItemKind::dockPosRight - notOffered.size());

    auto placeholder = std::ranges::find_if(entries, &LibraryEntry::needsFile);
    ASSERT_NE(placeholder, entries.end());
    EXPECT_EQ(placeholder->templateItem.kind, MenuItemKind::fsObject);
    // The comparison is true only for strictly ascending pairs, so neighbours with equal titles
    // still count as sorted.
    EXPECT_TRUE(std::ranges::is_sorted(entries, [](const LibraryEntry& a, const LibraryEntry& b) {
        return platform::text::localizedStandardCompare(a.title, b.title) ==
               platform::text::Ordering::ascending;
    }));
}
