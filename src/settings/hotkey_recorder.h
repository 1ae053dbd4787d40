#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "model/key_equivalent.h"
#include "platform/input/key_event.h"
#include "platform/observation.h"
#include "settings/binding.h"
#include "settings/settings_text.h"

namespace settings {

// The upper-case name of the named key with that virtual key code ("F5", "ESC"); none for other
// keys.
std::optional<std::string> namedKeyForKeyCode(std::uint16_t keyCode);
// The shortcut a key press gives: Shift, Control and Option as held, Command or not; a named key
// by its name, any other key by the upper-case form of the first character it types with Shift
// only, when that is a letter, a number, punctuation or a symbol. None for other keys.
std::optional<model::KeyEquivalentSpec> keyEquivalentSpecFromEvent(const platform::KeyEvent& event);

// The invisible key catcher's view: it takes the keyboard only while recording and turns one key
// press into a shortcut.
struct RecorderView {
    std::function<void(model::KeyEquivalentSpec)> onCapture;
    std::function<void()> onCancel;
    bool isRecording = false;

    bool acceptsFirstResponder() const { return isRecording; }
    // Whether the view took the key press; false hands it on to the rest of the window.
    bool keyDown(const platform::KeyEvent& event) const;
};

// The key catcher of a recorder, on the recorder's two bindings.
struct HotkeyRecorderField {
    Binding<std::optional<model::KeyEquivalentSpec>> spec;
    Binding<bool> isRecording;

    // A view whose closures finish or cancel the capture; its recording flag is set by update.
    RecorderView makeView() const;
    // Copies the recording flag into the view; true when the view should now take the keyboard.
    bool update(RecorderView& view) const;
    void finishCapture(model::KeyEquivalentSpec shortcut) const;
    void cancelCapture() const;
};

// The control that records a menu item's shortcut: a record button showing the shortcut, a Clear
// button while there is one, and the key catcher. Its recording state is observable.
class HotkeyRecorder {
public:
    explicit HotkeyRecorder(Binding<std::optional<model::KeyEquivalentSpec>> spec);

    const Binding<std::optional<model::KeyEquivalentSpec>>& spec() const { return spec_; }
    bool isRecording() const;
    Binding<bool> isRecordingBinding() const;

    void toggleRecording() const;
    // Clears the shortcut; recording goes on if it was on.
    void clearShortcut() const;
    // "Press keys…" while recording, else "None" or the shortcut as the user reads it.
    std::string displayText() const;
    bool showsClearButton() const { return spec_.get().has_value(); }
    HotkeyRecorderField field() const { return {spec_, isRecordingBinding()}; }

    static SettingsText recordButtonTooltip() {
        return SettingsText::localized("Click, then press the key combination you want.");
    }
    static SettingsText clearButtonTitle() { return SettingsText::localized("Clear"); }
    static constexpr double recordButtonMinimumWidth = 90;
    static constexpr double spacing = 8;

private:
    struct State {
        mutable platform::ObservationRegistrar registrar;
        bool isRecording = false;
    };
    Binding<std::optional<model::KeyEquivalentSpec>> spec_;
    std::shared_ptr<State> state_;
};

} // namespace settings
