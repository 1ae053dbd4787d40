#include "platform/linux/qt_key_events.h"

#include <QKeyEvent>
#include <map>

#include "platform/input/keyboard_input.h"
#include "platform/linux/key_positions.h"

namespace platform::linux_desktop {

namespace {

// X's core modifier mask of Lock.
constexpr quint32 xLockMask = 1u << 1;

// The virtual key code of a Qt key at its US position, for events without an X key code.
std::optional<std::uint16_t> virtualKeyForQtKey(int key) {
    static const std::map<int, std::uint16_t> keys = {
        {Qt::Key_A, 0},          {Qt::Key_S, 1},          {Qt::Key_D, 2},
        {Qt::Key_F, 3},          {Qt::Key_H, 4},          {Qt::Key_G, 5},
        {Qt::Key_Z, 6},          {Qt::Key_X, 7},          {Qt::Key_C, 8},
        {Qt::Key_V, 9},          {Qt::Key_B, 11},         {Qt::Key_Q, 12},
        {Qt::Key_W, 13},         {Qt::Key_E, 14},         {Qt::Key_R, 15},
        {Qt::Key_Y, 16},         {Qt::Key_T, 17},         {Qt::Key_1, 18},
        {Qt::Key_2, 19},         {Qt::Key_3, 20},         {Qt::Key_4, 21},
        {Qt::Key_6, 22},         {Qt::Key_5, 23},         {Qt::Key_Equal, 24},
        {Qt::Key_9, 25},         {Qt::Key_7, 26},         {Qt::Key_Minus, 27},
        {Qt::Key_8, 28},         {Qt::Key_0, 29},         {Qt::Key_BracketRight, 30},
        {Qt::Key_O, 31},         {Qt::Key_U, 32},         {Qt::Key_BracketLeft, 33},
        {Qt::Key_I, 34},         {Qt::Key_P, 35},         {Qt::Key_Return, 36},
        {Qt::Key_L, 37},         {Qt::Key_J, 38},         {Qt::Key_Apostrophe, 39},
        {Qt::Key_K, 40},         {Qt::Key_Semicolon, 41}, {Qt::Key_Backslash, 42},
        {Qt::Key_Comma, 43},     {Qt::Key_Slash, 44},     {Qt::Key_N, 45},
        {Qt::Key_M, 46},         {Qt::Key_Period, 47},    {Qt::Key_Tab, 48},
        {Qt::Key_Space, 49},     {Qt::Key_QuoteLeft, 50}, {Qt::Key_Backspace, 51},
        {Qt::Key_Escape, 53},    {Qt::Key_Enter, 76},     {Qt::Key_F1, 122},
        {Qt::Key_F2, 120},       {Qt::Key_F3, 99},        {Qt::Key_F4, 118},
        {Qt::Key_F5, 96},        {Qt::Key_F6, 97},        {Qt::Key_F7, 98},
        {Qt::Key_F8, 100},       {Qt::Key_F9, 101},       {Qt::Key_F10, 109},
        {Qt::Key_F11, 103},      {Qt::Key_F12, 111},      {Qt::Key_F13, 105},
        {Qt::Key_F14, 107},      {Qt::Key_F15, 113},      {Qt::Key_Delete, 117},
        {Qt::Key_Home, 115},     {Qt::Key_End, 119},      {Qt::Key_PageUp, 116},
        {Qt::Key_PageDown, 121}, {Qt::Key_Left, 123},     {Qt::Key_Right, 124},
        {Qt::Key_Down, 125},     {Qt::Key_Up, 126},       {Qt::Key_Help, 114},
    };
    auto it = keys.find(key);
    if (it == keys.end())
        return std::nullopt;
    return it->second;
}

std::uint64_t modifierFlags(const QKeyEvent& event) {
    auto modifiers = event.modifiers();
    std::uint64_t flags = modifiersOfQt(modifiers);
    if (modifiers & Qt::KeypadModifier)
        flags |= event_modifier::numericPad;
    if (event.nativeModifiers() & xLockMask)
        flags |= event_modifier::capsLock;
    return flags;
}

// What the event itself says it types, when no layout can be asked.
std::optional<std::string> eventCharacters(const QKeyEvent& event, bool shift) {
    auto key = event.key();
    QString text;
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        text = QChar(shift ? key : key - Qt::Key_A + 'a');
    else if (!event.text().isEmpty() && event.text().at(0).isPrint())
        text = event.text();
    else if (key > Qt::Key_Space && key <= Qt::Key_AsciiTilde)
        text = QChar(key);
    if (text.isEmpty())
        return std::nullopt;
    return text.toStdString();
}

} // namespace

KeyEvent keyEventFromQt(const QKeyEvent& event) {
    KeyEvent result;
    result.modifierFlags = modifierFlags(event);
    bool shift = (result.modifierFlags & event_modifier::shift) != 0;
    std::optional<std::uint16_t> keyCode;
    if (event.nativeScanCode() > 8)
        keyCode = virtualKeyForEvdevCode(static_cast<std::uint16_t>(event.nativeScanCode() - 8));
    bool fromX = keyCode.has_value();
    if (!keyCode)
        keyCode = virtualKeyForQtKey(event.key());
    // A key without a position here gets a code no named key has, so it records by its text.
    result.keyCode = keyCode.value_or(0xffff);
    if (fromX) {
        if (auto layout = keyboardInput().currentKeyLayout()) {
            auto text = layout->typedText(result.keyCode, shift);
            if (text && !text->empty())
                result.charactersIgnoringModifiers = std::move(*text);
            return result;
        }
    }
    result.charactersIgnoringModifiers = eventCharacters(event, shift);
    return result;
}

std::uint64_t modifiersOfQt(Qt::KeyboardModifiers modifiers) {
    std::uint64_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= event_modifier::shift;
    if (modifiers & Qt::ControlModifier)
        flags |= event_modifier::control;
    if (modifiers & Qt::AltModifier)
        flags |= event_modifier::option;
    if (modifiers & Qt::MetaModifier)
        flags |= event_modifier::command;
    return flags;
}

} // namespace platform::linux_desktop
