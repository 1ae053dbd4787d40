/*
 * Builds a key press, asking the current layout for the text the key types.
 */
#include "platform/input/key_event.h"

#include "platform/input/keyboard_input.h"

namespace platform {

KeyEvent keyDownEvent(std::uint16_t keyCode, std::uint64_t modifierFlags) {
    KeyEvent event{keyCode, modifierFlags, std::nullopt};
    if (auto layout = keyboardInput().currentKeyLayout()) {
        auto text = layout->typedText(keyCode, (modifierFlags & event_modifier::shift) != 0);
        // A failure and an empty text both leave the field none.
        if (text && !text->empty())
            event.charactersIgnoringModifiers = std::move(*text);
    }
    return event;
}

} // namespace platform
