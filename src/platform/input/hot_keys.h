#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <string>

#include "platform/failure.h"

namespace platform {

// The hot-key modifier bits (Command, Shift, Option, Control), added together.
namespace hot_key_modifier {
inline constexpr std::uint32_t command = 0x0100;
inline constexpr std::uint32_t shift = 0x0200;
inline constexpr std::uint32_t option = 0x0800;
inline constexpr std::uint32_t control = 0x1000;
} // namespace hot_key_modifier

// Four characters as one big-endian 32-bit code, such as a signature.
constexpr std::uint32_t fourCharCode(const char (&code)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}

// What a hot key is known by when it is pressed: the program's signature and a number.
struct HotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
    friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
};

// A registered hot key; never 0.
enum class HotKeyRef : std::uint64_t {};
// An installed press handler; never 0.
enum class HotKeyHandlerRef : std::uint64_t {};

// The codes of hot-key failures, in osStatusErrorDomain.
namespace hot_key_error {
// The combination is held: by another program, by the system, or already by this program.
inline constexpr long exists = -9878;
// The key or the modifiers cannot be made into a hot key here.
inline constexpr long invalid = -9879;
} // namespace hot_key_error

// System-wide hot keys: a virtual key code with modifiers, pressed anywhere on the desktop.
class HotKeys {
public:
    using Handler = std::function<void(HotKeyID)>;

    virtual ~HotKeys() = default;
    // Installs a handler for hot-key presses. Every installed handler is called on the main
    // thread with the pressed key's identifier, before the press returns to the event loop.
    virtual HotKeyHandlerRef installHandler(Handler handler) = 0;
    // Registers the combination (virtual key code 0-127, hot_key_modifier bits). A failure when
    // it is held elsewhere or cannot be registered on this system; nothing stays registered then.
    virtual std::expected<HotKeyRef, Failure>
    registerHotKey(std::uint16_t keyCode, std::uint32_t modifiers, HotKeyID id) = 0;
    // Releases a registered hot key; an unknown reference is ignored.
    virtual void unregisterHotKey(HotKeyRef ref) = 0;
};

HotKeys& hotKeys();

// The press handlers of a hot-key registry, for its implementations.
class HotKeyHandlers {
public:
    HotKeyHandlerRef install(HotKeys::Handler handler);
    // Calls every handler that was installed when the press came, oldest first.
    void deliver(HotKeyID id) const;
    std::size_t size() const { return handlers_.size(); }

private:
    std::map<std::uint64_t, HotKeys::Handler> handlers_;
    std::uint64_t next_ = 1;
};

} // namespace platform
