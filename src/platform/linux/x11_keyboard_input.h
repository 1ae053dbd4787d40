#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <xcb/xcb.h>

#include "platform/input/keyboard_input.h"

struct xkb_context;
class QObject;

namespace platform::linux_desktop {

// The keyboard layout of the X server through xkbcommon-x11: a key's unshifted text is the
// level-1 keysym of its key in the active group. Keymap, map and group changes of the core
// keyboard are announced as changes of the selected input source.
class X11KeyboardInput : public KeyboardInput, private QAbstractNativeEventFilter {
public:
    X11KeyboardInput();
    ~X11KeyboardInput() override;

    std::shared_ptr<const KeyLayout> currentKeyLayout() override;
    NotificationCenter::Observation
    observeSelectedInputSourceChanges(std::function<void()> handler) override;

private:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    void announceChange();

    xcb_connection_t* connection_ = nullptr;
    xkb_context* context_ = nullptr;
    std::int32_t deviceID_ = -1;
    std::uint8_t firstEvent_ = 0;
    bool announcing_ = false;
    QObject* queueContext_;
    NotificationCenter changes_;
};

} // namespace platform::linux_desktop
