/*
 * Gives access to the installed system's KeyboardInput facility.
 */
#include "platform/input/keyboard_input.h"

#include "platform/system.h"

namespace platform {

KeyboardInput& keyboardInput() {
    return facility<KeyboardInput>();
}

} // namespace platform
