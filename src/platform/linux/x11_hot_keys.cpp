/*
 * Turns key combinations into passive grabs on the root window and delivers a hot key's identifier
 * when its press comes through Qt's native event stream. Registration translates key and
 * modifiers, then grabs one lock variant after another; the table it fills is what the event
 * filter matches presses against and what unregistering and destruction release. The filter also
 * remembers which keys have fired, so that auto-repeat does not fire them again. Without an X
 * connection no filter is installed and registration fails.
 */
#include "platform/linux/x11_hot_keys.h"

#include <QCoreApplication>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/linux/key_positions.h"
#include "platform/linux/x11_connection.h"

namespace platform::linux_desktop {

namespace {

constexpr std::uint16_t modifierBits = 0xff; // Shift, Lock, Control, Mod1 to Mod5
constexpr std::uint8_t badAccess = 10;
constexpr xcb_keysym_t numLockKeysym = 0xff7f;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

Failure hotKeyFailure(long code, std::string description) {
    return Failure{osStatusErrorDomain, code, std::move(description)};
}

// Command with shift gives 0x40 | 0x01 = 0x41. Input bits other than the four tested are dropped,
// so combinations that differ only there come out equal.
std::uint16_t xModifiers(std::uint32_t modifiers) {
    std::uint16_t x = 0;
    if (modifiers & hot_key_modifier::command)
        x |= XCB_MOD_MASK_4;
    if (modifiers & hot_key_modifier::option)
        x |= XCB_MOD_MASK_1;
    if (modifiers & hot_key_modifier::control)
        x |= XCB_MOD_MASK_CONTROL;
    if (modifiers & hot_key_modifier::shift)
        x |= XCB_MOD_MASK_SHIFT;
    return x;
}

// The modifier combinations a hot key is grabbed with: none, Caps Lock, Num Lock, both.
std::vector<std::uint16_t> lockVariants(std::uint16_t numLock) {
    // With Num Lock on Mod2 (0x10) the variants are 0, 0x02, 0x10 and 0x12. When Num Lock has no
    // modifier, or shares Lock, two are enough: the other two would only repeat them.
    std::vector<std::uint16_t> variants = {0, XCB_MOD_MASK_LOCK};
    if (numLock != 0 && numLock != XCB_MOD_MASK_LOCK) {
        variants.push_back(numLock);
        variants.push_back(numLock | XCB_MOD_MASK_LOCK);
    }
    return variants;
}

} // namespace

X11HotKeys::X11HotKeys() : connection_(qtX11Connection()) {
    if (!connection_)
        return;
    root_ = rootWindow(connection_);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKeys::~X11HotKeys() {
    if (!connection_)
        return;
    if (auto* app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    for (const auto& [ref, grab] : grabs_)
        ungrab(grab);
    xcb_flush(connection_);
}

HotKeyHandlerRef X11HotKeys::installHandler(Handler handler) {
    return handlers_.install(std::move(handler));
}

std::expected<HotKeyRef, Failure> X11HotKeys::registerHotKey(std::uint16_t keyCode,
                                                             std::uint32_t modifiers, HotKeyID id) {
    if (!connection_)
        return std::unexpected(
            hotKeyFailure(hot_key_error::invalid, "Global hot keys need an X11 session."));
    auto keycode = xKeyCodeForVirtualKey(keyCode);
    const auto* setup = xcb_get_setup(connection_);
    if (!keycode || *keycode < setup->min_keycode || *keycode > setup->max_keycode)
        return std::unexpected(
            hotKeyFailure(hot_key_error::invalid, "This keyboard has no such key."));
    // The Num Lock modifier is stored with the grab, so that ungrab releases the same variants
    // that were grabbed even if Num Lock has moved to another modifier since.
    Grab grab{*keycode, xModifiers(modifiers), numLockMask(), id};
    // The server lets this program grab a combination twice; a hot key is held once.
    bool held = std::ranges::any_of(grabs_, [&](const auto& entry) {
        return entry.second.keycode == grab.keycode && entry.second.modifiers == grab.modifiers;
    });
    if (held)
        return std::unexpected(
            hotKeyFailure(hot_key_error::exists, "The hot key is already registered."));

    // One grab at a time, each checked, so a refusal is known here and undone completely. Not
    // owner events: the press comes to the root window even when one of ours has the focus.
    auto variants = lockVariants(grab.numLock);
    for (std::size_t i = 0; i < variants.size(); ++i) {
        auto cookie = xcb_grab_key_checked(connection_, 0, root_, grab.modifiers | variants[i],
                                           grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
        if (!error)
            continue;
        // If variant 2 is refused, variants 0 and 1 have already been granted and are released
        // here. Nothing has been entered in grabs_ yet, so no other state needs undoing.
        for (std::size_t j = 0; j < i; ++j)
            xcb_ungrab_key(connection_, grab.keycode, root_, grab.modifiers | variants[j]);
        xcb_flush(connection_);
        if (error->error_code == badAccess)
            return std::unexpected(hotKeyFailure(hot_key_error::exists,
                                                 "Another application holds this combination."));
        return std::unexpected(
            hotKeyFailure(hot_key_error::invalid, "The X server refused the hot key (error " +
                                                      std::to_string(error->error_code) + ")."));
    }
    auto ref = nextRef_++;
    grabs_[ref] = grab;
    return HotKeyRef{ref};
}

void X11HotKeys::unregisterHotKey(HotKeyRef ref) {
    // An unknown or already released reference is ignored. Without a connection grabs_ stays
    // empty, so the requests below are not reached.
    auto it = grabs_.find(static_cast<std::uint64_t>(ref));
    if (it == grabs_.end())
        return;
    ungrab(it->second);
    xcb_flush(connection_);
    grabs_.erase(it);
}

void X11HotKeys::ungrab(const Grab& grab) {
    for (auto variant : lockVariants(grab.numLock))
        xcb_ungrab_key(connection_, grab.keycode, root_, grab.modifiers | variant);
}

std::uint16_t X11HotKeys::numLockMask() const {
    // Read afresh: the modifier map changes with xmodmap and keymap switches.
    const auto* setup = xcb_get_setup(connection_);
    std::uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    XcbReply<xcb_get_keyboard_mapping_reply_t> keyboard(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
    XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(xcb_get_modifier_mapping_reply(
        connection_, xcb_get_modifier_mapping(connection_), nullptr));
    // A failed reply counts as no Num Lock: the hot key is then grabbed with two variants, and the
    // filter disregards Caps Lock alone.
    if (!keyboard || !modifiers)
        return 0;
    const auto* keysyms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
    int perKey = keyboard->keysyms_per_keycode;
    // The keysyms lie in one flat array, perKey to a keycode, beginning at min_keycode: with a
    // minimum of 8 and 7 per key, keycode 77 starts at (77 - 8) * 7 = 483. Unused slots of the
    // modifier map hold keycode 0, which the range check turns away before it can index in front
    // of the array.
    auto typesNumLock = [&](xcb_keycode_t keycode) {
        if (keycode < setup->min_keycode || keycode > setup->max_keycode || perKey == 0)
            return false;
        const auto* syms = keysyms + (keycode - setup->min_keycode) * perKey;
        return std::find(syms, syms + perKey, numLockKeysym) != syms + perKey;
    };
    const auto* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    int perModifier = modifiers->keycodes_per_modifier;
    // Each modifier has perModifier consecutive slots, in the order Shift, Lock, Control, Mod1 to
    // Mod5, so the row number is also the bit number: a hit in row 4 returns 1 << 4 = 0x10.
    for (int modifier = 0; modifier < 8; ++modifier)
        for (int k = 0; k < perModifier; ++k)
            if (typesNumLock(keycodes[modifier * perModifier + k]))
                return static_cast<std::uint16_t>(1u << modifier);
    return 0;
}

bool X11HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    auto type = event->response_type & 0x7f;
    if (type == XCB_KEY_RELEASE) {
        auto* release = reinterpret_cast<xcb_key_release_event_t*>(event);
        auto it = held_.find(release->detail);
        // Only the release of a key that fired is consumed. Its entry stays, now with a time, for
        // the next press to be compared with.
        if (release->event != root_ || it == held_.end())
            return false;
        it->second = release->time;
        return true;
    }
    if (type != XCB_KEY_PRESS)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    if (press->event != root_)
        return false;
    // A release and a press both at time 600 are a repeat: the entry is renewed without a release
    // time and the press is swallowed. A release at 600 and a press at 750 are a new stroke: the
    // entry goes and the press is matched against the grabs below.
    if (auto it = held_.find(press->detail); it != held_.end()) {
        // The repeat's press carries its release's timestamp; a release that never came (the
        // grab went while the key was down) must not swallow the next real press.
        bool repeat = it->second && *it->second == press->time;
        held_.erase(it);
        if (repeat) {
            held_[press->detail] = std::nullopt;
            return true;
        }
    }
    for (const auto& [ref, grab] : grabs_) {
        // The state also holds pointer button bits above 0xff, which must not spoil the
        // comparison. With Num Lock on Mod2 and both locks on, a command press arrives as 0x52 and
        // compares as 0x40.
        auto pressed = press->state & modifierBits & ~(XCB_MOD_MASK_LOCK | grab.numLock);
        if (grab.keycode != press->detail || pressed != grab.modifiers)
            continue;
        held_[press->detail] = std::nullopt;
        // Handlers may re-register every hot key: the identifier is passed as a copy and the
        // loop ends here.
        handlers_.deliver(grab.id);
        return true;
    }
    return false;
}

} // namespace platform::linux_desktop
