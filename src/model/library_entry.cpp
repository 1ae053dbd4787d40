/*
 * Builds the editor's palette from a bundled list of dictionaries. Loading turns each dictionary
 * into an entry, leaves out those that do not qualify and sorts the rest; the result is kept in an
 * object shared through the installed system. The item inside an entry comes from the reader of
 * the older menu format, so that format's rules apply to the resource as well.
 */
#include "model/library_entry.h"

#include <algorithm>

#include "model/hashing.h"
#include "model/legacy_item_format.h"
#include "platform/defaults/bundle.h"
#include "platform/system.h"
#include "platform/text/collation.h"

namespace model {

using platform::PlistValue;

bool LibraryEntry::needsFile() const {
    return templateItem.kind == MenuItemKind::fsObject && !templateItem.location;
}

bool operator==(const LibraryEntry& a, const LibraryEntry& b) {
    return platform::text::equal(a.id, b.id) && platform::text::equal(a.title, b.title) &&
           platform::text::equal(a.localizedDescription, b.localizedDescription) &&
           a.templateItem == b.templateItem;
}

// Covers the same four fields as the comparison. Entries that compare equal must hash alike, so
// the texts go through the text library's hash and not std::hash, which sees only bytes.
std::size_t LibraryEntry::hash() const {
    std::size_t seed = 0;
    hashCombine(seed, platform::text::hash(id));
    hashCombine(seed, platform::text::hash(title));
    hashCombine(seed, platform::text::hash(localizedDescription));
    hashCombine(seed, templateItem.hash());
    return seed;
}

namespace {

// The palette of the installed system, read on first use.
struct LibraryPalette {
    std::vector<LibraryEntry> entries = loadLibraryEntries();
};

const std::string* textValue(const PlistValue::Dictionary& dictionary, std::string_view key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? nullptr : it->second.asString();
}

} // namespace

const std::vector<LibraryEntry>& libraryEntries() {
    return platform::System::current()
        .sharedInstance<LibraryPalette>([] { return std::make_unique<LibraryPalette>(); })
        .entries;
}

std::vector<LibraryEntry> loadLibraryEntries() {
    auto array = platform::dictionaryArrayResource("Library", "plist");
    if (!array)
        return {};

    std::vector<LibraryEntry> entries;
    for (const auto& element : *array)
        if (auto entry = makeLibraryEntry(*element.asDictionary()))
            entries.push_back(std::move(*entry));
    // The titles are already localized here, so the order depends on the language. Entries whose
    // titles compare equal keep the order of the resource.
    std::ranges::stable_sort(entries, [](const LibraryEntry& a, const LibraryEntry& b) {
        return platform::text::localizedStandardCompare(a.title, b.title) ==
               platform::text::Ordering::ascending;
    });
    return entries;
}

std::optional<LibraryEntry> makeLibraryEntry(const PlistValue::Dictionary& entry) {
    const auto* appleMenu = textValue(entry, "AppleMenu");
    if (!appleMenu || *appleMenu != "YES")
        return std::nullopt;
    const auto* title = textValue(entry, "Title");
    if (!title)
        return std::nullopt;
    auto data = entry.find("Data");
    if (data == entry.end() || !data->second.asDictionary())
        return std::nullopt;
    const auto& dataDictionary = *data->second.asDictionary();
    auto templateItem = legacyItem(dataDictionary);
    if (!templateItem)
        return std::nullopt;
    // The kind is judged after legacyItem has applied its command mapping, so a menu command that
    // maps to another kind can still qualify.
    auto kind = templateItem->kind.kindCase();
    if (kind == MenuItemKind::unknown || kind == MenuItemKind::menuCommand)
        return std::nullopt;

    const auto* description = textValue(entry, "Description");
    const auto* dataTitle = textValue(dataDictionary, "Title");
    // The title is the localized text, else the item's own "Title", else the entry's. The id stays
    // unlocalized, so it is the same in every language.
    return LibraryEntry{
        .id = *title,
        .title = localizedOrFallback(*title, dataTitle ? *dataTitle : *title),
        .localizedDescription = localizedOrFallback(description ? *description : "", ""),
        .templateItem = std::move(*templateItem),
    };
}

std::string localizedOrFallback(std::string_view key, std::string_view fallback) {
    if (key.empty())
        return std::string(fallback);
    auto found = platform::mainBundle().localizedStringForKey(key, std::nullopt, std::nullopt);
    // A result equal to the key counts as no text, so a translation that merely repeats its key
    // gives the fallback too.
    if (!platform::text::equal(found, key))
        return found;
    return std::string(fallback);
}

} // namespace model
