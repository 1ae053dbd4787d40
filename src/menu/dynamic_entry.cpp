/*
 * Compares and hashes the rows of dynamic submenus, and cleans up finished lists of them. Equality
 * and hash cover the same fields and use the platform's text functions for strings, so a field
 * added to one must be added to the other. The two list functions leave their input alone and
 * return a new list; both rely on isSeparator to tell dividing rows from real ones.
 */
#include "menu/dynamic_entry.h"

#include <functional>
#include <set>
#include <unordered_map>

#include "model/hashing.h"
#include "platform/files/file_system_path.h"
#include "platform/text/path_text.h"
#include "platform/text/text.h"

namespace menu {

namespace {

template <class T, class Hash>
void combineOptional(std::size_t& seed, const std::optional<T>& value, Hash hash) {
    // Presence is mixed in before the value, so an absent value and a present one that hashes to 0
    // feed the seed differently.
    model::hashCombine(seed, value.has_value());
    if (value)
        model::hashCombine(seed, hash(*value));
}

bool equalOptionalText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Once presence matches, a alone decides: both absent is equal, and otherwise both can be
    // dereferenced.
    return a.has_value() == b.has_value() && (!a || platform::text::equal(*a, *b));
}

// The name of the folder that holds the entry's url; empty without a url.
std::string parentName(const DynamicEntry& entry) {
    if (!entry.url)
        return {};
    auto path = entry.url->isFileURL() ? platform::fileSystemPath(*entry.url) : entry.url->path();
    auto parent = platform::path::deletingLastPathComponent(path);
    return platform::text::lossyUtf8(platform::path::lastPathComponent(parent));
}

} // namespace

bool operator==(const DynamicEntry& a, const DynamicEntry& b) {
    using platform::text::equal;
    return equal(a.id, b.id) && equal(a.title, b.title) && equal(a.sortName, b.sortName) &&
           a.url == b.url && a.fileURL == b.fileURL && a.isDirectory == b.isDirectory &&
           a.isPackage == b.isPackage &&
           equalOptionalText(a.unavailabilityReason, b.unavailabilityReason) &&
           a.isSeparator == b.isSeparator && a.hotkey == b.hotkey &&
           a.processIdentifier == b.processIdentifier;
}

std::size_t DynamicEntry::hash() const {
    std::size_t seed = 0;
    auto text = [](const std::string& value) { return platform::text::hash(value); };
    model::hashCombine(seed, text(id));
    model::hashCombine(seed, text(title));
    model::hashCombine(seed, text(sortName));
    combineOptional(seed, url, std::hash<platform::Url>());
    combineOptional(seed, fileURL, std::hash<platform::Url>());
    model::hashCombine(seed, isDirectory);
    model::hashCombine(seed, isPackage);
    combineOptional(seed, unavailabilityReason, text);
    model::hashCombine(seed, isSeparator);
    combineOptional(seed, hotkey,
                    [](const model::KeyEquivalentSpec& keySpec) { return keySpec.hash(); });
    combineOptional(seed, processIdentifier, std::hash<std::int32_t>());
    return seed;
}

std::vector<DynamicEntry> tidySeparators(const std::vector<DynamicEntry>& entries) {
    std::vector<DynamicEntry> tidy;
    tidy.reserve(entries.size());
    for (const auto& entry : entries) {
        // Looking at the last kept row drops leading and doubled separators in one pass.
        // Separator, A, separator, separator, B, separator becomes A, separator, B, separator, and
        // the last one is removed after the loop.
        if (entry.isSeparator && (tidy.empty() || tidy.back().isSeparator))
            continue;
        tidy.push_back(entry);
    }
    if (!tidy.empty() && tidy.back().isSeparator)
        tidy.pop_back();
    return tidy;
}

std::vector<DynamicEntry> disambiguateTitles(const std::vector<DynamicEntry>& entries) {
    // Titles, and the folder names of each, are grouped by Unicode equality.
    std::unordered_map<std::string, std::set<std::string>> parentsByTitle;
    std::vector<std::string> parents(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].isSeparator)
            continue;
        parents[i] = parentName(entries[i]);
        // A row without a url adds an empty folder name. It gets no suffix itself, but a file with
        // the same title then does, as the set holds two names.
        parentsByTitle[platform::text::nfc(entries[i].title)].insert(
            platform::text::nfc(parents[i]));
    }
    std::vector<DynamicEntry> result = entries;
    for (std::size_t i = 0; i < result.size(); ++i) {
        auto& entry = result[i];
        if (entry.isSeparator || !entry.url || parents[i].empty())
            continue;
        // Folder names are counted, not rows or paths. Two rows titled "Notes" in "Work" and
        // "Home" become "Notes — Work" and "Notes — Home", while two in different folders both
        // named "Work" stay as they are. The lookup uses the title before it is changed, which is
        // the key stored above.
        if (parentsByTitle[platform::text::nfc(entry.title)].size() > 1)
            entry.title += " \u2014 " + parents[i];
    }
    return result;
}

} // namespace menu
