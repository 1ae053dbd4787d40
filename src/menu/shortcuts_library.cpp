#include "menu/shortcuts_library.h"

#include "platform/text/text.h"

namespace menu {

namespace {

std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

template <class T>
std::size_t hashAll(std::size_t seed, const std::vector<T>& values) {
    seed = combine(seed, values.size());
    for (auto& value : values)
        seed = combine(seed, value.hash());
    return seed;
}

} // namespace

bool operator==(const Shortcut& a, const Shortcut& b) {
    return platform::text::equal(a.id, b.id) && platform::text::equal(a.name, b.name);
}

std::size_t Shortcut::hash() const {
    return combine(platform::text::hash(id), platform::text::hash(name));
}

bool operator==(const ShortcutFolder& a, const ShortcutFolder& b) {
    return platform::text::equal(a.id, b.id) && platform::text::equal(a.name, b.name) &&
           a.shortcuts == b.shortcuts;
}

std::size_t ShortcutFolder::hash() const {
    return hashAll(combine(platform::text::hash(id), platform::text::hash(name)), shortcuts);
}

bool operator==(const ShortcutsLibrary& a, const ShortcutsLibrary& b) {
    bool sameFailure = a.failure.has_value() == b.failure.has_value() &&
                       (!a.failure || platform::text::equal(*a.failure, *b.failure));
    return sameFailure && a.folders == b.folders && a.ungrouped == b.ungrouped;
}

std::size_t ShortcutsLibrary::hash() const {
    std::size_t seed = failure ? combine(1, platform::text::hash(*failure)) : 0;
    return hashAll(hashAll(seed, folders), ungrouped);
}

} // namespace menu
