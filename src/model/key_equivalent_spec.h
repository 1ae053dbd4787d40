#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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

    // The glyph text: ⌃ ⌥ ⇧ ⌘ in that order, then the key.
    std::string description() const;

    friend bool operator==(const KeyEquivalentSpec& a, const KeyEquivalentSpec& b);
    std::size_t hash() const;
};

// Virtual key code of a named key, looked up by the lowercased name.
std::optional<std::uint16_t> namedKeyCode(std::string_view name);

} // namespace model
