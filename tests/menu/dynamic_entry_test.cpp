/*
 * Checks three things about menu entries: how a list's separators are tidied, how equal titles are
 * told apart by their folders, and what equality and hashing take into account. Small builders
 * make entries from a title, or a title and a path, and most list results are compared as plain
 * title strings. No files are needed, since the paths only serve to build URLs.
 */
#include <gtest/gtest.h>

#include "menu/dynamic_entry.h"

using menu::DynamicEntry;
using platform::Url;

namespace {

// The id, title and sort name start out equal, so a test can see which of them a function changed.
DynamicEntry row(std::string title) {
    DynamicEntry entry;
    entry.id = entry.title = entry.sortName = std::move(title);
    return entry;
}

DynamicEntry separator() {
    DynamicEntry entry;
    entry.isSeparator = true;
    return entry;
}

// The title is given apart from the path, so two entries can share a title while their paths
// differ.
DynamicEntry file(std::string title, const std::string& path) {
    auto entry = row(std::move(title));
    entry.url = entry.fileURL = Url::fileURLWithPath(path);
    return entry;
}

// Titles, with "-" for a separator.
std::vector<std::string> titles(const std::vector<DynamicEntry>& entries) {
    std::vector<std::string> result;
    for (const auto& entry : entries)
        result.push_back(entry.isSeparator ? "-" : entry.title);
    return result;
}

} // namespace

TEST(DynamicEntry, TidySeparators) {
    using Titles = std::vector<std::string>;
    // Reads "-" as a separator and any other text as a row, the reverse of titles(), so input and
    // expectation are written alike.
    auto make = [](const Titles& keySpec) {
        std::vector<DynamicEntry> entries;
        for (const auto& title : keySpec)
            entries.push_back(title == "-" ? separator() : row(title));
        return entries;
    };
    struct Case {
        Titles input;
        Titles expected;
    };
    for (const auto& c : std::vector<Case>{
             {{"-", "A", "-", "-", "B", "-"}, {"A", "-", "B"}},
             {{"-", "-", "-"}, {}},
             {{}, {}},
             {{"A", "B"}, {"A", "B"}},
             {{"A", "-", "-", "-", "B", "-", "C"}, {"A", "-", "B", "-", "C"}},
         }) {
        // Separators at either end go and a run between rows shrinks to one: "-", "A", "-", "-",
        // "B", "-" becomes "A", "-", "B". A list of separators alone becomes empty.
        EXPECT_EQ(titles(menu::tidySeparators(make(c.input))), c.expected);
    }
}

TEST(DynamicEntry, DisambiguatesTitlesAcrossFolders) {
    auto result = menu::disambiguateTitles({
        file("Report", "/Users/me/A/Report"),
        file("Report", "/Users/me/B/Report"),
        file("Unique", "/Users/me/A/Unique"),
        separator(),
    });
    // Only the two colliding titles get their parent folder's name; the unique title and the
    // separator stay, and so does the order.
    EXPECT_EQ(titles(result),
              (std::vector<std::string>{"Report — A", "Report — B", "Unique", "-"}));
    EXPECT_EQ(result[0].sortName, "Report"); // only the title changes
}

TEST(DynamicEntry, KeepsTitlesThatShareAFolderOrHaveNoURL) {
    auto sameFolder = menu::disambiguateTitles({
        file("Note", "/x/Folder/Note"),
        file("Note", "/x/Folder/Note.txt"),
    });
    // Both parents are named "Folder", so adding the name would not tell the entries apart.
    EXPECT_EQ(titles(sameFolder), (std::vector<std::string>{"Note", "Note"}));

    // The entry without a url takes part with an empty parent name but is never changed.
    auto withoutURL = menu::disambiguateTitles({file("App", "/a/App"), row("App")});
    EXPECT_EQ(titles(withoutURL), (std::vector<std::string>{"App — a", "App"}));

    // Canonically equivalent titles collide.
    auto equivalent =
        menu::disambiguateTitles({file("Caf\xC3\xA9", "/one/x"), file("Cafe\xCC\x81", "/two/x")});
    // The strings are compared byte by byte here, so each title must also keep its own spelling of
    // the accented letter.
    EXPECT_EQ(titles(equivalent),
              (std::vector<std::string>{"Caf\xC3\xA9 — one", "Cafe\xCC\x81 — two"}));

    // Canonically equivalent folder names are one name: the titles stay.
    auto equivalentFolders = menu::disambiguateTitles(
        {file("Note", "/a/Caf\xC3\xA9/Note"), file("Note", "/b/Cafe\xCC\x81/Note")});
    EXPECT_EQ(titles(equivalentFolders), (std::vector<std::string>{"Note", "Note"}));
}

TEST(DynamicEntry, EqualityCoversEveryField) {
    auto base = file("Doc", "/a/Doc");
    EXPECT_EQ(base, base);
    EXPECT_EQ(base.hash(), DynamicEntry(base).hash());
    // Each change touches one field and must by itself make the entry unequal; a new field that
    // equality covers needs a line here.
    std::vector<std::function<void(DynamicEntry&)>> changes = {
        [](DynamicEntry& e) { e.id = "other"; },
        [](DynamicEntry& e) { e.title = "other"; },
        [](DynamicEntry& e) { e.sortName = "other"; },
        [](DynamicEntry& e) { e.url.reset(); },
        [](DynamicEntry& e) { e.fileURL = Url::fileURLWithPath("/b"); },
        [](DynamicEntry& e) { e.isDirectory = true; },
        [](DynamicEntry& e) { e.isPackage = true; },
        [](DynamicEntry& e) { e.unavailabilityReason = "Gone"; },
        [](DynamicEntry& e) { e.isSeparator = true; },
        [](DynamicEntry& e) { e.hotkey = model::KeyEquivalentSpec{}; },
        [](DynamicEntry& e) { e.processIdentifier = 42; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // A fresh copy each time, so that one change cannot hide the effect of the next.
        auto changed = base;
        changes[i](changed);
        EXPECT_NE(changed, base) << "change " << i;
    }
    auto composed = file("Caf\xC3\xA9", "/a/Doc");
    auto decomposed = composed;
    // The same word with a plain e and a combining accent: the bytes differ, yet the entries must
    // be equal and so must have equal hashes.
    decomposed.title = "Cafe\xCC\x81";
    EXPECT_EQ(decomposed, composed);
    EXPECT_EQ(decomposed.hash(), composed.hash());
}
