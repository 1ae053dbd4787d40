#pragma once

#include <functional>
#include <memory>

#include "platform/geometry.h"

namespace platform {

// The pointer as the whole desktop sees it, not only over this program's windows.
class Pointer {
public:
    using Handler = std::function<void()>;
    virtual ~Pointer() = default;
    // The pointer's location in screen coordinates.
    virtual Point mouseLocation() const = 0;
    // Calls the handler on the main thread for every pointer movement anywhere. The monitor
    // stays while the returned token lives.
    [[nodiscard]] virtual std::shared_ptr<void> addGlobalMouseMovedMonitor(Handler handler) = 0;
};

Pointer& pointer();

} // namespace platform
