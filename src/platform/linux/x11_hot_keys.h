#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <map>
#include <optional>
#include <xcb/xcb.h>

#include "platform/input/hot_keys.h"

namespace platform::linux_desktop {

// Hot keys as passive key grabs on the root window, on Qt's X connection. Each hot key is
// grabbed with every combination of Caps Lock and Num Lock, so it works with either on.
class X11HotKeys : public HotKeys, private QAbstractNativeEventFilter {
public:
    X11HotKeys();
    ~X11HotKeys() override;

    HotKeyHandlerRef installHandler(Handler handler) override;
    std::expected<HotKeyRef, Failure> registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers,
                                                     HotKeyID id) override;
    void unregisterHotKey(HotKeyRef ref) override;

private:
    struct Grab {
        xcb_keycode_t keycode;
        std::uint16_t modifiers; // without the lock modifiers
        std::uint16_t numLock;   // the Num Lock modifier when it was grabbed
        HotKeyID id;
    };

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;
    std::uint16_t numLockMask() const;
    void ungrab(const Grab& grab);

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::map<std::uint64_t, Grab> grabs_;
    // Keys whose press fired a hot key, with the time of their last release if any. A hot key
    // fires once a press, as the platform's hot keys do, but a held key auto-repeats as
    // release-and-press pairs that share one timestamp.
    std::map<xcb_keycode_t, std::optional<xcb_timestamp_t>> held_;
    HotKeyHandlers handlers_;
    std::uint64_t nextRef_ = 1;
};

} // namespace platform::linux_desktop
