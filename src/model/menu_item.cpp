/*
 * Gives menu items their shown title, a search of their subtree, equality and a hash. Equality and
 * hash both walk the item and its children and cover the same fields, so a field added to one has
 * to be added to the other. Unrecognized keys go through one canonical pair list in both, so that
 * maps that count as equal also hash alike.
 */
#include "model/menu_item.h"

#include <algorithm>

#include "model/hashing.h"
#include "platform/text/text.h"

namespace model {

namespace {

// The map's pairs in canonical form, in canonical order: equivalent maps give the same list.
std::vector<std::pair<std::string, std::string>>
canonicalPairs(const std::map<std::string, std::string>& map) {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve(map.size());
    for (auto& [key, value] : map)
        pairs.emplace_back(platform::text::nfc(key), platform::text::nfc(value));
    // Normalizing can change the order. "e" plus a combining acute starts with byte 0x65 and sorts
    // before "f", but the composed "é" starts with 0xC3 and sorts after it.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

bool equalMaps(const std::map<std::string, std::string>& a,
               const std::map<std::string, std::string>& b) {
    // Normalizing keeps the number of pairs, so differing sizes settle it.
    if (a.size() != b.size())
        return false;
    return a == b || canonicalPairs(a) == canonicalPairs(b);
}

template <class T>
void hashOptional(std::size_t& seed, const std::optional<T>& value, auto&& hashValue) {
    // Presence is hashed first, so a present value of 0 differs from a missing one.
    hashCombine(seed, value ? 1 : 0);
    if (value)
        hashCombine(seed, hashValue(*value));
}

} // namespace

std::string MenuItem::displayTitle() const {
    // An empty title counts as missing: "" with display name "Docs" shows "Docs".
    if (title && !title->empty())
        return *title;
    if (location && location->displayName && !location->displayName->empty())
        return *location->displayName;
    return kind.shownDefaultTitle();
}

bool MenuItem::containsItem(const platform::Uuid& itemID) const {
    if (id == itemID)
        return true;
    return std::any_of(children.begin(), children.end(),
                       [&](const MenuItem& child) { return child.containsItem(itemID); });
}

bool operator==(const MenuItem& a, const MenuItem& b) {
    return a.id == b.id && a.kind == b.kind && equalTexts(a.title, b.title) &&
           a.children == b.children && a.location == b.location &&
           a.keyEquivalent == b.keyEquivalent && a.isHidden == b.isHidden &&
           a.scanDepth == b.scanDepth && equalMaps(a.unrecognizedKeys, b.unrecognizedKeys);
}

std::size_t MenuItem::hash() const {
    std::size_t seed = std::hash<platform::Uuid>()(id);
    hashCombine(seed, kind.hash());
    hashText(seed, title);
    hashCombine(seed, children.size());
    for (auto& child : children)
        hashCombine(seed, child.hash());
    hashOptional(seed, location, [](const ItemLocation& value) { return value.hash(); });
    hashOptional(seed, keyEquivalent, [](const KeyEquivalentSpec& value) { return value.hash(); });
    hashCombine(seed, isHidden ? 1 : 0);
    hashOptional(seed, scanDepth, std::hash<std::int64_t>());
    hashCombine(seed, unrecognizedKeys.size());
    for (auto& [key, value] : canonicalPairs(unrecognizedKeys)) {
        hashCombine(seed, std::hash<std::string>()(key));
        hashCombine(seed, std::hash<std::string>()(value));
    }
    return seed;
}

} // namespace model
