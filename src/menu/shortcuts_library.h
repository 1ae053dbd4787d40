#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace menu {

// One shortcut of the user's Shortcuts library.
struct Shortcut {
    std::string id; // as the tool prints it, a UUID in text form
    std::string name;
    friend bool operator==(const Shortcut&, const Shortcut&);
    std::size_t hash() const;
};

struct ShortcutFolder {
    std::string id;
    std::string name;
    std::vector<Shortcut> shortcuts; // sorted by name
    friend bool operator==(const ShortcutFolder&, const ShortcutFolder&);
    std::size_t hash() const;
};

struct ShortcutsLibrary {
    std::vector<ShortcutFolder> folders; // sorted by name
    std::vector<Shortcut> ungrouped;     // in no folder, sorted by name
    std::optional<std::string> failure;  // shown instead of the list
    friend bool operator==(const ShortcutsLibrary&, const ShortcutsLibrary&);
    std::size_t hash() const;
};

} // namespace menu

template <>
struct std::hash<menu::Shortcut> {
    std::size_t operator()(const menu::Shortcut& value) const { return value.hash(); }
};
template <>
struct std::hash<menu::ShortcutFolder> {
    std::size_t operator()(const menu::ShortcutFolder& value) const { return value.hash(); }
};
template <>
struct std::hash<menu::ShortcutsLibrary> {
    std::size_t operator()(const menu::ShortcutsLibrary& value) const { return value.hash(); }
};
