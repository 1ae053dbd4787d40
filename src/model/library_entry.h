#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/menu_item.h"
#include "platform/plist/property_list.h"

namespace model {

// One ready-made item of the editor's palette.
struct LibraryEntry {
    // The entry's "Title" as written in the resource.
    std::string id;
    std::string title;
    std::string localizedDescription;
    // The item that adding the entry copies.
    MenuItem templateItem;

    // A file item without a location: the editor asks for the files to add instead.
    bool needsFile() const;

    friend bool operator==(const LibraryEntry& a, const LibraryEntry& b);
    std::size_t hash() const;
};

// The palette, read from the bundle resource "Library.plist" on first use and kept while the
// system is installed; empty when the resource is missing or unreadable.
const std::vector<LibraryEntry>& libraryEntries();
// Reads the palette: entries that qualify, sorted by title in the Finder's order.
std::vector<LibraryEntry> loadLibraryEntries();
// None unless "AppleMenu" is "YES", "Title" is a text and "Data" holds an item of a kind that
// still acts.
std::optional<LibraryEntry> makeLibraryEntry(const platform::PlistValue::Dictionary& entry);
// The main bundle's text for the key; the fallback when the key is empty or has no text of its
// own in the string table.
std::string localizedOrFallback(std::string_view key, std::string_view fallback);

} // namespace model

template <>
struct std::hash<model::LibraryEntry> {
    std::size_t operator()(const model::LibraryEntry& value) const { return value.hash(); }
};
