#pragma once

#include <memory>

#include "platform/ui/application.h"

class QObject;

namespace platform {
class NotificationCenter;
}

namespace platform::linux_desktop {

// The QApplication: active while one of its windows is; activating raises its shown windows.
// Its windows are the top-level widgets; a decorated one is titled. There is no Dock: the
// policy is kept and told, and changes nothing (titled windows are in the task bar anyway).
// Shown, hidden, minimised, restored and closing windows post the window notifications, and
// turning active posts the activation notification, on the centre it is given.
class QtApplication : public Application {
public:
    explicit QtApplication(NotificationCenter& center);
    ~QtApplication() override;

    void activate() override;
    bool isActive() const override;
    void terminate() override;
    std::int32_t processIdentifier() const override;
    std::uint64_t modifierFlags() const override;
    std::optional<Image> applicationIconImage() override;
    std::vector<WindowState> windows() const override;
    // The desktop has no hiding of a whole program.
    bool isHidden() const override { return false; }
    void orderFrontStandardAboutPanel() override;

private:
    std::unique_ptr<QObject> watcher_;
};

} // namespace platform::linux_desktop
