#pragma once

#include <cstdint>
#include <string>

namespace platform {

// An input event as the program sees it: a click or a key, with the modifiers held
// (event_modifier bits).
struct Event {
    enum class Type { leftMouseUp, keyDown };
    Type type = Type::leftMouseUp;
    std::uint64_t modifierFlags = 0;
    // For a key: what it types with no modifier held (a letter in lower case, U+001B for Escape,
    // the function-key characters U+F704 to U+F712 for F1 to F15).
    std::string charactersIgnoringModifiers;

    static Event click(std::uint64_t modifierFlags) {
        return {Type::leftMouseUp, modifierFlags, {}};
    }
    static Event key(std::string characters, std::uint64_t modifierFlags) {
        return {Type::keyDown, modifierFlags, std::move(characters)};
    }
    friend bool operator==(const Event&, const Event&) = default;
};

} // namespace platform
