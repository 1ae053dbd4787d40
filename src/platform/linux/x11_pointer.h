#pragma once

#include <memory>
#include <vector>

#include "platform/desktop/pointer.h"
#include "platform/linux/x11_display.h"

namespace platform::linux_desktop {

// The pointer through XInput2 raw motion on the root window, which reports every movement
// whichever window is under the pointer.
class X11Pointer : public Pointer {
public:
    explicit X11Pointer(X11Display& x11);
    ~X11Pointer() override;
    Point mouseLocation() const override;
    std::shared_ptr<void> addGlobalMouseMovedMonitor(Handler handler) override;

private:
    X11Display& x11_;
    std::uint64_t listener_ = 0;
    bool selected_ = false;
    std::vector<std::weak_ptr<Handler>> monitors_;
};

} // namespace platform::linux_desktop
