#pragma once

#include <Qt>
#include <cstdint>

#include "platform/input/key_event.h"

class QKeyEvent;

namespace platform::linux_desktop {

// The key press a Qt key event stands for: the virtual key code of the key's position (from the
// X key code, or from the Qt key where the event has none, as synthesised events do), the event
// modifier bits (Super as Command, Alt as Option, the keypad as the numeric pad, Lock as Caps
// Lock) and the characters of the current layout with Shift as held.
KeyEvent keyEventFromQt(const QKeyEvent& event);

// The event modifier bits of Qt's keyboard modifiers: Shift, Control, Alt as Option, Meta (Super)
// as Command.
std::uint64_t modifiersOfQt(Qt::KeyboardModifiers modifiers);

} // namespace platform::linux_desktop
