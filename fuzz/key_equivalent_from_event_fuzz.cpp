// A key press reaches the shortcut recorder with whatever the keyboard layout makes of it: any
// key code, any modifier bits and any characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/text/text.h"
#include "settings/hotkey_recorder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 11)
        return 0;
    platform::KeyEvent event;
    std::memcpy(&event.keyCode, data, 2);
    std::memcpy(&event.modifierFlags, data + 2, 8);
    if (data[10] & 1)
        event.charactersIgnoringModifiers =
            std::string(reinterpret_cast<const char*>(data + 11), size - 11);
    auto shortcut = settings::keyEquivalentSpecFromEvent(event);
    if (!shortcut)
        return 0;
    // The modifiers are the event's, and the trigger is one key's name or one character's
    // upper-case form.
    namespace flags = platform::event_modifier;
    if (shortcut->noCommand != !(event.modifierFlags & flags::command) ||
        shortcut->shift != static_cast<bool>(event.modifierFlags & flags::shift) ||
        shortcut->trigger.text.empty())
        std::abort();
    if (shortcut->trigger.kind == model::KeyEquivalentSpec::Trigger::Case::named &&
        !settings::namedKeyForKeyCode(event.keyCode))
        std::abort();
    (void)shortcut->description();
    (void)platform::text::characterCount(shortcut->trigger.text);
    return 0;
}
