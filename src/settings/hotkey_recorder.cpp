#include "settings/hotkey_recorder.h"

#include "platform/text/text.h"

namespace settings {

using model::KeyEquivalentSpec;
namespace flags = platform::event_modifier;

std::optional<std::string> namedKeyForKeyCode(std::uint16_t keyCode) {
    for (const auto& [name, code] : model::namedKeyCodes())
        if (code == keyCode)
            return platform::text::upper(name);
    return std::nullopt;
}

std::optional<KeyEquivalentSpec> keyEquivalentSpecFromEvent(const platform::KeyEvent& event) {
    KeyEquivalentSpec shortcut;
    shortcut.shift = (event.modifierFlags & flags::shift) != 0;
    shortcut.control = (event.modifierFlags & flags::control) != 0;
    shortcut.option = (event.modifierFlags & flags::option) != 0;
    // Stored inverted: Shift+Command+K gives shift true and noCommand false, while K alone gives
    // noCommand true.
    shortcut.noCommand = (event.modifierFlags & flags::command) == 0;
    // The key code is tried before the characters, so a named key gets its name whatever text it
    // types.
    if (auto name = namedKeyForKeyCode(event.keyCode)) {
        shortcut.trigger = KeyEquivalentSpec::Trigger::named(*name);
        return shortcut;
    }
    if (!event.charactersIgnoringModifiers || event.charactersIgnoringModifiers->empty())
        return std::nullopt;
    auto character = platform::text::firstCharacter(*event.charactersIgnoringModifiers);
    if (!platform::text::startsWithLetterNumberPunctuationOrSymbol(character))
        return std::nullopt;
    // Upper-casing keeps Shift out of the trigger: "k" and "K" both give "K", and the shift flag
    // tells them apart.
    shortcut.trigger = KeyEquivalentSpec::Trigger::character(platform::text::upper(character));
    return shortcut;
}

bool RecorderView::keyDown(const platform::KeyEvent& event) const {
    if (!isRecording)
        return false;
    // Escape cancels when no modifier in the mask is held; with one, it goes on to be converted
    // like other keys.
    if (event.keyCode == platform::escapeKeyCode &&
        (event.modifierFlags & flags::deviceIndependentMask) == 0) {
        if (onCancel)
            onCancel();
        return true;
    }
    if (auto shortcut = keyEquivalentSpecFromEvent(event); shortcut && onCapture)
        onCapture(*shortcut);
    // A press that gives no shortcut is swallowed too, and recording goes on.
    return true;
}

RecorderView HotkeyRecorderField::makeView() const {
    RecorderView view;
    // The closures hold a copy of the field, so the view may outlive the one that made it.
    view.onCapture = [field = *this](KeyEquivalentSpec shortcut) {
        field.finishCapture(std::move(shortcut));
    };
    view.onCancel = [field = *this] { field.cancelCapture(); };
    return view;
}

bool HotkeyRecorderField::update(RecorderView& view) const {
    view.isRecording = isRecording.get();
    return view.isRecording;
}

void HotkeyRecorderField::finishCapture(KeyEquivalentSpec shortcut) const {
    // The shortcut is written first, so it is already in place when recording ends.
    spec.set(std::move(shortcut));
    isRecording.set(false);
}

void HotkeyRecorderField::cancelCapture() const {
    isRecording.set(false);
}

HotkeyRecorder::HotkeyRecorder(Binding<std::optional<KeyEquivalentSpec>> spec)
    : spec_(std::move(spec)), state_(std::make_shared<State>()) {}

bool HotkeyRecorder::isRecording() const {
    state_->registrar.access(0);
    return state_->isRecording;
}

Binding<bool> HotkeyRecorder::isRecordingBinding() const {
    auto state = state_;
    return Binding<bool>(
        [state] {
            state->registrar.access(0);
            return state->isRecording;
        },
        [state](bool recording) {
            // Writing the value it already has notifies no observer.
            if (state->isRecording == recording)
                return;
            state->isRecording = recording;
            state->registrar.changed(0);
        });
}

void HotkeyRecorder::toggleRecording() const {
    isRecordingBinding().set(!isRecording());
}

void HotkeyRecorder::clearShortcut() const {
    spec_.set(std::nullopt);
}

std::string HotkeyRecorder::displayText() const {
    if (isRecording())
        return "Press keys\u2026";
    auto shortcut = spec_.get();
    return shortcut ? shortcut->displayText() : "None";
}

} // namespace settings
