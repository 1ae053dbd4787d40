#include "platform/input/hot_keys.h"

#include <vector>

#include "platform/system.h"

namespace platform {

HotKeys& hotKeys() {
    return facility<HotKeys>();
}

HotKeyHandlerRef HotKeyHandlers::install(HotKeys::Handler handler) {
    auto ref = next_++;
    handlers_[ref] = std::move(handler);
    return HotKeyHandlerRef{ref};
}

void HotKeyHandlers::deliver(HotKeyID id) const {
    // A handler may install handlers or re-register every hot key.
    std::vector<HotKeys::Handler> handlers;
    for (const auto& [ref, handler] : handlers_)
        handlers.push_back(handler);
    for (const auto& handler : handlers)
        handler(id);
}

} // namespace platform
