/*
 * Checks how a key press is turned into a shortcut spec, and how a recorder moves between idle and
 * recording while it writes that spec through a binding. The first tests are stateless: they pick
 * a simulated keyboard layout, build a press on it and compare the resulting spec. The later ones
 * drive a recorder through its field and view, in the order toggle, update the view, send keys,
 * and watch the stored value the binding writes to. A missing spec stands for a key that can't be
 * a shortcut.
 */
#include <gtest/gtest.h>

#include "platform/input/key_event.h"
#include "platform/sim/sim_keyboard_input.h"
#include "settings/hotkey_recorder.h"
#include "support/sim_test.h"

using model::KeyEquivalentSpec;
using platform::KeyEvent;
using platform::sim::SimKeyLayout;
using settings::HotkeyRecorder;
using settings::keyEquivalentSpecFromEvent;
namespace flags = platform::event_modifier;

namespace {

class HotkeyRecorderTest : public SimTest {
protected:
    // Must run before press(), because the text in an event comes from the layout that is current
    // when the event is built.
    void select(std::shared_ptr<const SimKeyLayout> layout) {
        sim().get<platform::sim::SimKeyboardInput>().select(std::move(layout));
    }
    // A press on the current layout.
    static KeyEvent press(std::uint16_t keyCode, std::uint64_t modifiers = 0) {
        return platform::keyDownEvent(keyCode, modifiers);
    }
};

// The last flag is inverted: noCommand is true when Command was not held. Command-F5 therefore
// ends in false, and F5 alone ends in true.
KeyEquivalentSpec spec(KeyEquivalentSpec::Trigger trigger, bool shift, bool option, bool control,
                       bool noCommand) {
    KeyEquivalentSpec result;
    result.trigger = std::move(trigger);
    result.shift = shift;
    result.option = option;
    result.control = control;
    result.noCommand = noCommand;
    return result;
}

KeyEquivalentSpec::Trigger named(const char* name) {
    return KeyEquivalentSpec::Trigger::named(name);
}
KeyEquivalentSpec::Trigger character(const char* text) {
    return KeyEquivalentSpec::Trigger::character(text);
}

// Codes 0 and 36, the A key and Return in the table below, have no name and give an empty result.
// A letter must then be recorded by the character it types.
TEST(NamedKeyForKeyCode, GivesTheUpperCaseNameOfTheSixteenNamedKeys) {
    EXPECT_EQ(settings::namedKeyForKeyCode(122), "F1");
    EXPECT_EQ(settings::namedKeyForKeyCode(113), "F15");
    EXPECT_EQ(settings::namedKeyForKeyCode(53), "ESC");
    EXPECT_FALSE(settings::namedKeyForKeyCode(0));
    EXPECT_FALSE(settings::namedKeyForKeyCode(36));
}

TEST_F(HotkeyRecorderTest, AKeyPressBecomesAShortcut) {
    struct Case {
        const char* name;
        std::shared_ptr<const SimKeyLayout> layout;
        std::uint16_t keyCode;
        std::uint64_t modifiers;
        // Empty when the press must be refused.
        std::optional<KeyEquivalentSpec> expected;
    };
    const auto us = SimKeyLayout::us();
    const auto german = SimKeyLayout::german();
    const auto french = SimKeyLayout::french();
    // Named keys win over whatever the key types; other keys are recorded by their typed character
    // in upper case. Upper-casing may lengthen the text, as ß becomes SS. Shift stays set even
    // when the character already reflects it: Shift-1 on the US layout gives "!" with shift true.
    // Caps Lock, the function flag and the keypad flag leave no mark in the spec.
    std::vector<Case> cases{
        {"Command-F5", us, 96, flags::command, spec(named("F5"), false, false, false, false)},
        {"F5 alone", us, 96, 0, spec(named("F5"), false, false, false, true)},
        {"F5 whatever it types", us, 96, flags::function | flags::command,
         spec(named("F5"), false, false, false, false)},
        {"Command-Shift-a", us, 0, flags::command | flags::shift,
         spec(character("A"), true, false, false, false)},
        {"a alone", us, 0, 0, spec(character("A"), false, false, false, true)},
        {"Control-Option-1", us, 18, flags::control | flags::option,
         spec(character("1"), false, true, true, true)},
        {"Shift-1 on a US layout", us, 18, flags::shift | flags::command,
         spec(character("!"), true, false, false, false)},
        {"Command-Escape", us, 53, flags::command, spec(named("ESC"), false, false, false, false)},
        {"Caps Lock is not recorded", us, 0, flags::capsLock | flags::command,
         spec(character("A"), false, false, false, false)},
        {"Return", us, 36, flags::command, std::nullopt},
        {"Tab", us, 48, 0, std::nullopt},
        {"Space", us, 49, flags::command, std::nullopt},
        {"Delete", us, 51, 0, std::nullopt},
        {"Forward Delete", us, 117, 0, std::nullopt},
        {"an arrow key", us, 126, flags::command | flags::numericPad | flags::function,
         std::nullopt},
        {"Home", us, 115, flags::command, std::nullopt},
        {"a keypad digit without Num Lock", us, 83, flags::numericPad, std::nullopt},
        {"a keypad digit with Num Lock", SimKeyLayout::us(true), 83,
         flags::numericPad | flags::command, spec(character("1"), false, false, false, false)},
        {"the keypad's plus", us, 69, flags::numericPad,
         spec(character("+"), false, false, false, true)},
        {"ß on a German layout", german, 27, flags::command,
         spec(character("SS"), false, false, false, false)},
        {"Shift-7 on a German layout", german, 26, flags::shift | flags::command,
         spec(character("/"), true, false, false, false)},
        {"Option-ü on a German layout", german, 33, flags::option | flags::command,
         spec(character("Ü"), false, true, false, false)},
        {"a dead key types nothing", german, 50, flags::command, std::nullopt},
        {"& on a French layout", french, 18, flags::command,
         spec(character("&"), false, false, false, false)},
        {"Shift-& on a French layout", french, 18, flags::shift | flags::command,
         spec(character("1"), true, false, false, false)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Selected anew for each row, since the rows mix layouts and Num Lock states.
        select(test.layout);
        EXPECT_EQ(keyEquivalentSpecFromEvent(press(test.keyCode, test.modifiers)), test.expected);
    }
}

// Builds events by hand, with key code 0 so that no named key gets in the way and the text alone
// decides. From "e", a combining accent and "x", the result is the accented E; the x is dropped.
TEST(KeyEquivalentSpecFromEvent, ReadsOnlyTheFirstCharacter) {
    // A combining accent stays with its letter; a second character is left out.
    KeyEvent event{0, 0, "e\u0301x"};
    EXPECT_EQ(keyEquivalentSpecFromEvent(event),
              spec(character("E\u0301"), false, false, false, true));
    EXPECT_FALSE(keyEquivalentSpecFromEvent(KeyEvent{0, 0, std::string()}));
    EXPECT_FALSE(keyEquivalentSpecFromEvent(KeyEvent{0, 0, std::nullopt}));
    // A no-break space is text, yet it is refused like an empty or absent string. The euro sign
    // has no upper-case form and is kept as it is.
    EXPECT_FALSE(keyEquivalentSpecFromEvent(KeyEvent{0, 0, "\u00a0"}));
    EXPECT_EQ(keyEquivalentSpecFromEvent(KeyEvent{0, 0, "€"}),
              spec(character("€"), false, false, false, true));
}

// Joins a recorder to a plain member variable, so a test can see what was written and whether
// recording was still on at that moment.
class RecorderStateTest : public HotkeyRecorderTest {
protected:
    // Both closures capture this and use the fixture's members only when called, so they may name
    // the recorder that is still being constructed here.
    RecorderStateTest()
        : recorder(settings::Binding<std::optional<KeyEquivalentSpec>>(
              [this] { return stored; },
              [this](std::optional<KeyEquivalentSpec> value) {
                  // Asks the recorder before storing, so the list holds one entry per write with
                  // the state at that instant.
                  recordingAtWrite.push_back(recorder.isRecording());
                  stored = std::move(value);
              })) {}

    std::optional<KeyEquivalentSpec> stored;
    std::vector<bool> recordingAtWrite;
    // Declared last, so the members its binding touches are built before it and destroyed after
    // it.
    HotkeyRecorder recorder;
};

TEST_F(RecorderStateTest, RecordingTakesOneShortcutAndEscapeCancels) {
    auto field = recorder.field();
    auto view = field.makeView();
    EXPECT_EQ(recorder.displayText(), "None");
    EXPECT_FALSE(recorder.showsClearButton());
    // The result of update follows the recorder: false while idle, true once recording has begun,
    // and the view accepts first responder status to match.
    EXPECT_FALSE(field.update(view));
    EXPECT_FALSE(view.acceptsFirstResponder());
    // Idle: every key goes on.
    EXPECT_FALSE(view.keyDown(press(40, flags::command)));
    EXPECT_FALSE(stored);

    recorder.toggleRecording();
    EXPECT_TRUE(field.update(view));
    EXPECT_TRUE(view.acceptsFirstResponder());
    EXPECT_EQ(recorder.displayText(), "Press keys\u2026");
    // Ignored keys are taken and recording goes on.
    EXPECT_TRUE(view.keyDown(press(36, flags::command)));
    EXPECT_TRUE(view.keyDown(press(123)));
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_FALSE(stored);

    // Code 40 types K on the layout in use. Command and Option together give option true and
    // noCommand false, which displays as "Alt+Super+K".
    EXPECT_TRUE(view.keyDown(press(40, flags::command | flags::option)));
    EXPECT_EQ(stored, spec(character("K"), false, true, false, false));
    // The binding was written while recording was still on.
    EXPECT_EQ(recordingAtWrite, std::vector<bool>{true});
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.displayText(), "Alt+Super+K");
    EXPECT_TRUE(recorder.showsClearButton());

    recorder.toggleRecording();
    // The view is brought up to date after each toggle, before it gets a key.
    field.update(view);
    // Escape without modifiers is consumed and ends recording, but nothing is written, so the K
    // shortcut stays.
    EXPECT_TRUE(view.keyDown(press(53)));
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(stored, spec(character("K"), false, true, false, false));

    // Escape with Caps Lock on is a key like any other.
    recorder.toggleRecording();
    field.update(view);
    // The Caps Lock flag is enough to stop this press counting as a plain Escape. It is stored as
    // ESC, with no trace of Caps Lock and with noCommand true.
    EXPECT_TRUE(view.keyDown(press(53, flags::capsLock)));
    EXPECT_EQ(stored, spec(named("ESC"), false, false, false, true));
    EXPECT_FALSE(recorder.isRecording());
}

TEST_F(RecorderStateTest, ClickingAgainStopsAndClearingKeepsRecording) {
    // Set directly rather than through the binding; the recorder still shows it, because it reads
    // the value through the getter.
    stored = spec(character("K"), false, false, false, false);
    recorder.toggleRecording();
    recorder.toggleRecording();
    EXPECT_FALSE(recorder.isRecording());
    EXPECT_EQ(recorder.displayText(), "Super+K");

    recorder.toggleRecording();
    // Clearing empties the stored value but doesn't end recording, so the prompt stays up and the
    // next key is still taken.
    recorder.clearShortcut();
    EXPECT_FALSE(stored);
    EXPECT_FALSE(recorder.showsClearButton());
    EXPECT_TRUE(recorder.isRecording());
    EXPECT_EQ(recorder.displayText(), "Press keys\u2026");
    // The view comes from one field object and is updated by another. That works because the
    // recording state lives in the recorder they both come from.
    auto view = recorder.field().makeView();
    recorder.field().update(view);
    view.keyDown(press(96));
    EXPECT_EQ(stored, spec(named("F5"), false, false, false, true));
    EXPECT_EQ(HotkeyRecorder::recordButtonTooltip().text,
              "Click, then press the key combination you want.");
}

TEST_F(RecorderStateTest, TheRecordingStateIsObservable) {
    bool changed = false;
    // The first closure must read isRecording, since the read is what registers interest in it;
    // the second runs when that value changes. The flag is checked straight after the toggle, so
    // the notice has to arrive synchronously.
    platform::withObservationTracking([&] { (void)recorder.isRecording(); },
                                      [&] { changed = true; });
    recorder.toggleRecording();
    EXPECT_TRUE(changed);
}

} // namespace
