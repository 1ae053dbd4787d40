/*
 * Compares and hashes the library types by value, sending strings through the platform's text
 * functions instead of std::string's own operators. Each hash covers the same fields as the
 * matching equality, and the two must change together. Folders and libraries build on the hashes
 * of the shortcuts inside them, and the order of a list counts.
 */
#include "menu/shortcuts_library.h"

#include "model/hashing.h"
#include "platform/text/text.h"

namespace menu {

namespace {

// The id's hash, combined with the name's.
std::size_t hashOfIdAndName(const std::string& id, const std::string& name) {
    std::size_t seed = platform::text::hash(id);
    model::hashCombine(seed, platform::text::hash(name));
    return seed;
}

template <class T>
std::size_t hashAll(std::size_t seed, const std::vector<T>& values) {
    // The size goes in ahead of the elements, so the hash also depends on where folders end and
    // ungrouped begins.
    model::hashCombine(seed, values.size());
    for (auto& value : values)
        model::hashCombine(seed, value.hash());
    return seed;
}

} // namespace

bool operator==(const Shortcut& a, const Shortcut& b) {
    return platform::text::equal(a.id, b.id) && platform::text::equal(a.name, b.name);
}

std::size_t Shortcut::hash() const {
    return hashOfIdAndName(id, name);
}

bool operator==(const ShortcutFolder& a, const ShortcutFolder& b) {
    return platform::text::equal(a.id, b.id) && platform::text::equal(a.name, b.name) &&
           a.shortcuts == b.shortcuts;
}

std::size_t ShortcutFolder::hash() const {
    return hashAll(hashOfIdAndName(id, name), shortcuts);
}

bool operator==(const ShortcutsLibrary& a, const ShortcutsLibrary& b) {
    bool sameFailure = a.failure.has_value() == b.failure.has_value() &&
                       (!a.failure || platform::text::equal(*a.failure, *b.failure));
    return sameFailure && a.folders == b.folders && a.ungrouped == b.ungrouped;
}

std::size_t ShortcutsLibrary::hash() const {
    std::size_t seed = 0;
    // The seed of 1 makes a failure with an empty text start differently from no failure, as the
    // equality also tells them apart.
    if (failure) {
        seed = 1;
        model::hashCombine(seed, platform::text::hash(*failure));
    }
    return hashAll(hashAll(seed, folders), ungrouped);
}

} // namespace menu
