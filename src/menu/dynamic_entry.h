#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/key_equivalent.h"
#include "platform/text/url.h"

namespace menu {

// One row of a dynamic submenu, as a list provider makes it.
struct DynamicEntry {
    // For a file its path as listed; for other rows what their provider says.
    std::string id;
    std::string title;
    std::string sortName;
    // What choosing the row opens (for an alias file, its target).
    std::optional<platform::Url> url;
    // The file that is revealed and whose icon shows; absent for rows that are not files.
    std::optional<platform::Url> fileURL;
    bool isDirectory = false;
    bool isPackage = false;
    // When present the row is disabled, with this text as its tooltip.
    std::optional<std::string> unavailabilityReason;
    bool isSeparator = false;
    // A shortcut carried in the file's name.
    std::optional<model::KeyEquivalentSpec> hotkey;
    std::optional<std::int32_t> processIdentifier;

    // A folder gets a submenu; a package counts as a file.
    bool isFolder() const { return isDirectory && !isPackage; }

    friend bool operator==(const DynamicEntry& a, const DynamicEntry& b);
    std::size_t hash() const;
};

// Without leading, doubled and trailing separators.
std::vector<DynamicEntry> tidySeparators(const std::vector<DynamicEntry>& entries);
// Titles shared by entries in different folders get " — " and the folder's name.
std::vector<DynamicEntry> disambiguateTitles(const std::vector<DynamicEntry>& entries);

} // namespace menu
