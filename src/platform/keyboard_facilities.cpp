/*
 * Returns the installed system's hot-key and keyboard input facilities, looked up per call.
 */
#include "platform/hot_keys.h"
#include "platform/keyboard_input.h"
#include "platform/system.h"

namespace platform {

HotKeys& hotKeys() {
    return facility<HotKeys>();
}
KeyboardInput& keyboardInput() {
    return facility<KeyboardInput>();
}

} // namespace platform
