#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "platform/failure.h"
#include "platform/notification_center.h"

namespace platform {

// The key data of one keyboard layout: what each key types.
class KeyLayout {
public:
    virtual ~KeyLayout() = default;
    // The text that the key (virtual key code 0-127) shows with no modifier held and no dead key
    // pending; empty when it types nothing, a failure when the key cannot be translated.
    virtual std::expected<std::string, Failure> unshiftedText(std::uint16_t keyCode) const = 0;
    // The text that the key types with Shift held or not and no other modifier, Num Lock as it
    // stands now; empty when it types nothing, a failure when the key cannot be translated.
    virtual std::expected<std::string, Failure> typedText(std::uint16_t keyCode,
                                                          bool shift) const = 0;
};

// The keyboard input sources: the selected layout and its changes.
class KeyboardInput {
public:
    virtual ~KeyboardInput() = default;
    // The key data of the selected keyboard layout; null when no layout is selected or the
    // selected input source has no key data.
    virtual std::shared_ptr<const KeyLayout> currentKeyLayout() = 0;
    // Calls the handler on the main queue after each change of the selected input source.
    [[nodiscard]] virtual NotificationCenter::Observation
    observeSelectedInputSourceChanges(std::function<void()> handler) = 0;
};

KeyboardInput& keyboardInput();

} // namespace platform
