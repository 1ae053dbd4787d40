#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/input/keyboard_input.h"
#include "platform/main_queue.h"

namespace platform::sim {

// A layout as tables: the unshifted and the shifted text of each key. Keys not in a table type
// nothing; keys in `failing` cannot be translated. The keypad's digit keys type their digit
// while Num Lock is on and Shift is not held, and nothing otherwise.
class SimKeyLayout : public KeyLayout {
public:
    explicit SimKeyLayout(std::map<std::uint16_t, std::string> texts,
                          std::set<std::uint16_t> failing = {},
                          std::map<std::uint16_t, std::string> shiftedTexts = {},
                          bool numLock = false);
    std::expected<std::string, Failure> unshiftedText(std::uint16_t keyCode) const override;
    std::expected<std::string, Failure> typedText(std::uint16_t keyCode, bool shift) const override;

    // The layouts of a PC keyboard, by key position: US, German (QWERTZ), French (AZERTY).
    static std::shared_ptr<const SimKeyLayout> us(bool numLock = false);
    static std::shared_ptr<const SimKeyLayout> german(bool numLock = false);
    static std::shared_ptr<const SimKeyLayout> french(bool numLock = false);

private:
    std::map<std::uint16_t, std::string> texts_;
    std::set<std::uint16_t> failing_;
    std::map<std::uint16_t, std::string> shiftedTexts_;
    bool numLock_;
};

// The selected input source, US at the start. A test selects another one; the change is
// announced on the main queue, like the desktop's.
class SimKeyboardInput : public KeyboardInput {
public:
    explicit SimKeyboardInput(MainQueue& queue);

    std::shared_ptr<const KeyLayout> currentKeyLayout() override;
    NotificationCenter::Observation
    observeSelectedInputSourceChanges(std::function<void()> handler) override;

    // Selects a layout; null selects an input source without key data.
    void select(std::shared_ptr<const KeyLayout> layout);
    // How often the current layout was read.
    std::size_t layoutReads() const { return reads_; }

private:
    MainQueue& queue_;
    std::shared_ptr<const KeyLayout> layout_;
    std::size_t reads_ = 0;
    NotificationCenter changes_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace platform::sim
