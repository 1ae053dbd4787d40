#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace model {

// A keyboard shortcut. Command is part of it unless noCommand.
struct KeyEquivalentSpec {
    struct Trigger {
        enum class Case : std::uint8_t { character, named };
        Case kind = Case::character;
        // The character (one user-perceived character) or the key name ("f1".."f15", "esc").
        std::string text;

        static Trigger character(std::string text) { return {Case::character, std::move(text)}; }
        static Trigger named(std::string name) { return {Case::named, std::move(name)}; }
        friend bool operator==(const Trigger& a, const Trigger& b);
    };

    Trigger trigger;
    bool shift = false;
    bool option = false;
    bool control = false;
    bool noCommand = false;

    // The glyph text: ⌃ ⌥ ⇧ ⌘ in that order, then the key. The identity of a shortcut, by which
    // two that collide are found; never shown.
    std::string description() const;
    // The shortcut as the user reads it, in this desktop's notation ("Ctrl+Alt+Shift+Super+M",
    // "F5", "Esc").
    std::string displayText() const;

    friend bool operator==(const KeyEquivalentSpec& a, const KeyEquivalentSpec& b);
    std::size_t hash() const;
};

// Key name ("f1" to "f15", "esc") → virtual key code.
const std::unordered_map<std::string, std::uint16_t>& namedKeyCodes();
// Virtual key code of a named key, looked up by the lowercased name.
std::optional<std::uint16_t> namedKeyCode(std::string_view name);

} // namespace model

template <>
struct std::hash<model::KeyEquivalentSpec> {
    std::size_t operator()(const model::KeyEquivalentSpec& value) const { return value.hash(); }
};
