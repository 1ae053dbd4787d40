#pragma once

#include <memory>

#include "platform/ui/application.h"

class QObject;

namespace platform::linux_desktop {

class X11Display;

// The program as a Qt application on X11.
class QtApplication : public Application {
public:
    explicit QtApplication(X11Display& x11);
    ~QtApplication() override;

    // Raises our window in front and asks the window manager to activate it
    // (_NET_ACTIVE_WINDOW); without one, the next window the program shows is activated.
    void activate() override;
    // While one of its windows is active.
    bool isActive() const override;
    // Leaves the event loop once the current event is handled.
    void terminate() override;
    std::int32_t processIdentifier() const override;
    // Asked of the X server: Super is Command, Alt is Option.
    std::uint64_t modifierFlags() const override;
    // The bundle's icon ("CFBundleIconFile", an SVG in its icons folder), 16 points at the
    // screen's scale.
    std::optional<Image> applicationIconImage() override;

private:
    X11Display& x11_;
    std::unique_ptr<QObject> activator_;
};

// The event modifier bits of an X modifier state.
std::uint64_t modifiersOfXState(unsigned state);

} // namespace platform::linux_desktop
