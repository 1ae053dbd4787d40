#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "platform/ui/application.h"

class QObject;
class QWidget;

namespace platform {
class Bundle;
class NotificationCenter;
} // namespace platform

namespace platform::linux_desktop {

class X11Display;

// The QApplication: active while one of its windows is; activating raises its shown windows and
// asks the window manager to activate one (_NET_ACTIVE_WINDOW), or else the next it shows.
// Its windows are the top-level widgets; a decorated one is titled. There is no Dock: the
// policy is kept and told, and changes nothing (titled windows are in the task bar anyway).
// Shown, hidden, minimised, restored and closing windows post the window notifications, and
// turning active posts the activation notification, on the centre it is given. Every window it
// shows carries the bundle's icon.
class QtApplication : public Application {
public:
    QtApplication(NotificationCenter& center, X11Display& x11, const Bundle& bundle);
    ~QtApplication() override;

    void activate() override;
    bool isActive() const override;
    // Leaves the event loop once the current event is handled.
    void terminate() override;
    std::int32_t processIdentifier() const override;
    // Asked of the X server: Super is Command, Alt is Option.
    std::uint64_t modifierFlags() const override;
    // The bundle's icon ("CFBundleIconFile", an SVG in its icons folder), 16 points at the
    // screen's scale.
    std::optional<Image> applicationIconImage() override;
    std::vector<WindowState> windows() const override;
    // The desktop has no hiding of a whole program.
    bool isHidden() const override { return false; }
    void orderFrontStandardAboutPanel() override;

private:
    std::unique_ptr<QObject> watcher_;
    X11Display& x11_;
    std::unique_ptr<QObject> activator_;
    // The About panel once made: closing hides it, a later request shows it again.
    std::unique_ptr<QWidget> aboutPanel_;
    // The icon drawn for a scale, kept: drawing the picture takes longer than a menu's row.
    std::optional<std::pair<double, std::optional<Image>>> icon_;
};

// The event modifier bits of an X modifier state.
std::uint64_t modifiersOfXState(unsigned state);

} // namespace platform::linux_desktop
