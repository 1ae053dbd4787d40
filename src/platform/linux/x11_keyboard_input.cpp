/*
 * Takes snapshots of the X server's keyboard layout and tells observers when the layout may have
 * changed. The constructor sets up XKB, selects its events and installs the event filter; if a
 * step fails, the connection stays null, no layout is given and no change is announced.
 * currentKeyLayout builds a new keymap and state at each call, so whoever hears of a change has to
 * ask again. The filter passes relevant events to announceChange, which merges them into one
 * queued notification.
 */
#include "platform/linux/x11_keyboard_input.h"

#include <QCoreApplication>
#include <QObject>
// xcb/xkb.h names a field "explicit", which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/linux/key_positions.h"
#include "platform/linux/x11_connection.h"

namespace platform::linux_desktop {

namespace {

const std::string changedName = "selectedKeyboardInputSourceChanged";

Failure untranslatable() {
    return Failure{osStatusErrorDomain, -50, "This keyboard has no such key."};
}

// Owns one reference to the keymap and one to the state, handed over by currentKeyLayout and
// released on destruction. Later changes on the server do not reach it.
class XkbKeyLayout : public KeyLayout {
public:
    XkbKeyLayout(xkb_keymap* keymap, xkb_state* state) : keymap_(keymap), state_(state) {}
    ~XkbKeyLayout() override {
        xkb_state_unref(state_);
        xkb_keymap_unref(keymap_);
    }
    XkbKeyLayout(const XkbKeyLayout&) = delete;
    XkbKeyLayout& operator=(const XkbKeyLayout&) = delete;

    std::expected<std::string, Failure> unshiftedText(std::uint16_t keyCode) const override {
        auto x = xKeyCodeForVirtualKey(keyCode);
        if (!x || *x < xkb_keymap_min_keycode(keymap_) || *x > xkb_keymap_max_keycode(keymap_))
            return std::unexpected(untranslatable());
        xkb_keycode_t key = *x;
        // The active group as it applies to this key (a key with fewer groups wraps or clamps).
        xkb_layout_index_t layout = xkb_state_key_get_layout(state_, key);
        if (layout == XKB_LAYOUT_INVALID)
            return std::string();
        const xkb_keysym_t* syms = nullptr;
        int count = xkb_keymap_key_get_syms_by_level(keymap_, key, layout, 0, &syms);
        if (count < 1)
            return std::string();
        char buffer[64];
        int size = xkb_keysym_to_utf8(syms[0], buffer, sizeof buffer);
        // This size counts the terminating zero: "a" gives 2, of which one byte is kept. 0 means
        // that the keysym has no text and -1 that the buffer is too small. Both yield an empty
        // string, while a key outside the keymap is a failure.
        if (size <= 1)
            return std::string();
        return std::string(buffer, static_cast<std::size_t>(size - 1));
    }

    std::expected<std::string, Failure> typedText(std::uint16_t keyCode,
                                                  bool shift) const override {
        auto x = xKeyCodeForVirtualKey(keyCode);
        if (!x || *x < xkb_keymap_min_keycode(keymap_) || *x > xkb_keymap_max_keycode(keymap_))
            return std::unexpected(untranslatable());
        // A state of its own: Shift as asked, Num Lock and the group as the keyboard has them,
        // and no other modifier, so Control and Caps Lock change nothing.
        auto* probe = xkb_state_new(keymap_);
        if (!probe)
            return std::string();
        xkb_mod_mask_t depressed = 0;
        xkb_mod_mask_t locked = 0;
        if (auto index = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_SHIFT);
            shift && index != XKB_MOD_INVALID)
            depressed |= xkb_mod_mask_t{1} << index;
        if (auto index = xkb_keymap_mod_get_index(keymap_, XKB_MOD_NAME_NUM);
            index != XKB_MOD_INVALID &&
            xkb_state_mod_index_is_active(state_, index, XKB_STATE_MODS_LOCKED) > 0)
            locked |= xkb_mod_mask_t{1} << index;
        auto group = xkb_state_serialize_layout(state_, XKB_STATE_LAYOUT_EFFECTIVE);
        // The effective group already combines the keyboard's depressed, latched and locked
        // groups, so it goes in as the locked group alone, with the other two at zero.
        xkb_state_update_mask(probe, depressed, 0, locked, 0, 0, group);
        char buffer[64];
        int size = xkb_state_key_get_utf8(probe, *x, buffer, sizeof buffer);
        xkb_state_unref(probe);
        // Unlike in unshiftedText, this size leaves out the terminating zero: "é" gives 2 and both
        // bytes are kept. A size of 64 or more means that the text was cut to fit the buffer, and
        // a cut text is dropped.
        if (size <= 0 || static_cast<std::size_t>(size) >= sizeof buffer)
            return std::string();
        return std::string(buffer, static_cast<std::size_t>(size));
    }

private:
    xkb_keymap* keymap_;
    xkb_state* state_;
};

// The first bytes of every XKB event.
struct XkbAnyEvent {
    // XKB's events share one response_type and are told apart by xkbType. The filter reads these
    // common fields before it knows which kind of event it has.
    std::uint8_t response_type;
    std::uint8_t xkbType;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    std::uint8_t deviceID;
};

} // namespace

X11KeyboardInput::X11KeyboardInput() : queueContext_(new QObject()) {
    auto* connection = qtX11Connection();
    if (!connection)
        return;
    std::uint8_t firstEvent = 0;
    if (!xkb_x11_setup_xkb_extension(
            connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr))
        return;
    auto device = xkb_x11_get_core_keyboard_device_id(connection);
    auto* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (device < 0 || !context) {
        xkb_context_unref(context);
        return;
    }
    // The members are set only once both checks have passed, so a connection that is not null
    // tells the other methods that the context and device are usable too.
    connection_ = connection;
    context_ = context;
    deviceID_ = device;
    firstEvent_ = firstEvent;

    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY |
                                 XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
    const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                   XCB_XKB_MAP_PART_MODIFIER_MAP |
                                   XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                   XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_KEY_BEHAVIORS |
                                   XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    // Selecting every detail of these events adds to what Qt selected on the same connection.
    xcb_xkb_select_events(connection_, XCB_XKB_ID_USE_CORE_KBD, events, 0, events, mapParts,
                          mapParts, nullptr);
    xcb_flush(connection_);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11KeyboardInput::~X11KeyboardInput() {
    if (connection_)
        if (auto* app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    // Deleting the context object discards an announcement still in the queue, whose lambda would
    // otherwise run on a destroyed object.
    delete queueContext_;
    xkb_context_unref(context_);
}

std::shared_ptr<const KeyLayout> X11KeyboardInput::currentKeyLayout() {
    if (!connection_)
        return nullptr;
    auto* keymap = xkb_x11_keymap_new_from_device(context_, connection_, deviceID_,
                                                  XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return nullptr;
    auto* state = xkb_x11_state_new_from_device(keymap, connection_, deviceID_);
    if (!state) {
        xkb_keymap_unref(keymap);
        return nullptr;
    }
    // From here the layout owns both objects; until then each early return has to release what was
    // already made.
    return std::make_shared<XkbKeyLayout>(keymap, state);
}

NotificationCenter::Observation
X11KeyboardInput::observeSelectedInputSourceChanges(std::function<void()> handler) {
    return changes_.observe(changedName, std::move(handler));
}

bool X11KeyboardInput::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t")
        return false;
    auto* event = static_cast<XkbAnyEvent*>(message);
    if ((event->response_type & 0x7f) != firstEvent_ || event->deviceID != deviceID_)
        return false;
    switch (event->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY:
    case XCB_XKB_MAP_NOTIFY:
        announceChange();
        break;
    case XCB_XKB_STATE_NOTIFY:
        // State events also come for plain modifier presses. Without this test each press of Shift
        // would be announced as a change of layout.
        if (reinterpret_cast<xcb_xkb_state_notify_event_t*>(message)->changed &
            XCB_XKB_STATE_PART_GROUP_STATE)
            announceChange();
        break;
    default:
        break;
    }
    return false; // Qt follows the keymap too
}

void X11KeyboardInput::announceChange() {
    // One change of layout arrives as several events; observers hear of it once, on the queue.
    if (announcing_)
        return;
    announcing_ = true;
    QMetaObject::invokeMethod(
        queueContext_,
        [this] {
            // Of three events that arrive before the queue runs, the first sets the flag and
            // queues this call and the other two return at once, so observers are told once. The
            // flag is cleared before posting, so a change that arrives while observers run queues
            // another announcement.
            announcing_ = false;
            changes_.post(changedName);
        },
        Qt::QueuedConnection);
}

} // namespace platform::linux_desktop
