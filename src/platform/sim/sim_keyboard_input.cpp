/*
 * Translates key codes to text through fixed tables and simulates switching between keyboard
 * layouts. Each built-in layout pairs a plain table with a shifted one, both built from rows of
 * texts in key-code order; the keypad digits are kept apart because they depend on Num Lock. The
 * input source hands out the current layout and counts the reads. Selecting another layout
 * replaces it at once but tells observers later, through the main queue.
 */
#include "platform/sim/sim_keyboard_input.h"

#include <initializer_list>

namespace platform::sim {

namespace {

// Observing and posting must use the same name, or handlers would not hear of a change.
const std::string changedName = "selectedKeyboardInputSourceChanged";

// Keys 0 to 50 of a layout, each row one text per key ("" types nothing), and the keys that
// are the same on all three layouts: Return, Tab, Space, Delete, Escape and the keypad
// operators (the keypad digits follow Num Lock, below). Shift makes Tab the back-tab key, which
// types nothing.
using Row = std::initializer_list<const char*>;

std::map<std::uint16_t, std::string> layoutKeys(std::initializer_list<Row> rows,
                                                bool shifted = false) {
    std::map<std::uint16_t, std::string> keys = {
        {36, "\r"}, {48, "\t"}, {49, " "},  {51, "\b"}, {53, "\x1b"}, {67, "*"},
        {69, "+"},  {75, "/"},  {76, "\r"}, {78, "-"},  {81, "="},    {117, "\x7f"},
    };
    // The count runs on across the rows, so a key's code is ten times its row plus its column,
    // both from 0: "b" in the second US row is 10 + 1 = 11.
    std::uint16_t code = 0;
    for (const auto& row : rows)
        for (const char* text : row) {
            // An empty text adds no entry but still uses up its code, so dropping one would shift
            // every later key. The rows hold "" at 36, 48 and 49, where Return, Tab and Space are
            // already set; try_emplace would not replace those anyway.
            if (*text != '\0')
                keys.try_emplace(code, text);
            ++code;
        }
    if (shifted)
        keys.erase(48);
    return keys;
}

std::map<std::uint16_t, std::string> usKeys() {
    return layoutKeys({
        {"a", "s", "d", "f", "h", "g", "z", "x", "c", "v"},
        {"<", "b", "q", "w", "e", "r", "y", "t", "1", "2"},
        {"3", "4", "6", "5", "=", "9", "7", "-", "8", "0"},
        {"]", "o", "u", "[", "i", "p", "", "l", "j", "'"},
        {"k", ";", "\\", ",", "/", "n", "m", ".", "", ""},
        {"`"},
    });
}

// Positions must match usKeys(): code 18 is "1" there and "!" here.
std::map<std::uint16_t, std::string> usShiftedKeys() {
    return layoutKeys(
        {
            {"A", "S", "D", "F", "H", "G", "Z", "X", "C", "V"},
            {">", "B", "Q", "W", "E", "R", "Y", "T", "!", "@"},
            {"#", "$", "^", "%", "+", "(", "&", "_", "*", ")"},
            {"}", "O", "U", "{", "I", "P", "", "L", "J", "\""},
            {"K", ":", "|", "<", "?", "N", "M", ">", "", ""},
            {"~"},
        },
        true);
}

// QWERTZ: the accent keys (left of 1, left of Delete) are dead keys and type nothing.
std::map<std::uint16_t, std::string> germanKeys() {
    // Code 6 gives "y" and code 16 gives "z", the reverse of the US table. The dead keys are the
    // empty texts at 24 and 50.
    return layoutKeys({
        {"a", "s", "d", "f", "h", "g", "y", "x", "c", "v"},
        {"<", "b", "q", "w", "e", "r", "z", "t", "1", "2"},
        {"3", "4", "6", "5", "", "9", "7", "ß", "8", "0"},
        {"+", "o", "u", "ü", "i", "p", "", "l", "j", "ä"},
        {"k", "ö", "#", ",", "-", "n", "m", ".", "", ""},
        {""},
    });
}

std::map<std::uint16_t, std::string> germanShiftedKeys() {
    return layoutKeys(
        {
            {"A", "S", "D", "F", "H", "G", "Y", "X", "C", "V"},
            {">", "B", "Q", "W", "E", "R", "Z", "T", "!", "\""},
            {"§", "$", "&", "%", "", ")", "/", "?", "(", "="},
            {"*", "O", "U", "Ü", "I", "P", "", "L", "J", "Ä"},
            {"K", "Ö", "'", ";", "_", "N", "M", ":", "", ""},
            {"°"},
        },
        true);
}

// AZERTY: the digits need Shift; the circumflex key is a dead key.
std::map<std::uint16_t, std::string> frenchKeys() {
    // Code 18 gives "&" here and "1" in the shifted table. The dead key is the empty text at 33.
    return layoutKeys({
        {"q", "s", "d", "f", "h", "g", "w", "x", "c", "v"},
        {"<", "b", "a", "z", "e", "r", "y", "t", "&", "é"},
        {"\"", "'", "-", "(", "=", "ç", "è", ")", "_", "à"},
        {"$", "o", "u", "", "i", "p", "", "l", "j", "ù"},
        {"k", "m", "*", ";", "!", "n", ",", ":", "", ""},
        {"²"},
    });
}

std::map<std::uint16_t, std::string> frenchShiftedKeys() {
    return layoutKeys(
        {
            {"Q", "S", "D", "F", "H", "G", "W", "X", "C", "V"},
            {">", "B", "A", "Z", "E", "R", "Y", "T", "1", "2"},
            {"3", "4", "6", "5", "+", "9", "7", "°", "8", "0"},
            {"£", "O", "U", "", "I", "P", "", "L", "J", "%"},
            {"K", "M", "µ", ".", "§", "N", "?", "/", "", ""},
            {"~"},
        },
        true);
}

// The keypad's digit keys and their digits.
const std::map<std::uint16_t, std::string>& keypadDigits() {
    static const std::map<std::uint16_t, std::string> digits = {
        {82, "0"}, {83, "1"}, {84, "2"}, {85, "3"}, {86, "4"}, {87, "5"},
        {88, "6"}, {89, "7"}, {91, "8"}, {92, "9"}, {65, "."},
    };
    return digits;
}

Failure untranslatable() {
    return Failure{osStatusErrorDomain, -50, "The key cannot be translated."};
}

} // namespace

SimKeyLayout::SimKeyLayout(std::map<std::uint16_t, std::string> texts,
                           std::set<std::uint16_t> failing,
                           std::map<std::uint16_t, std::string> shiftedTexts, bool numLock)
    : texts_(std::move(texts)), failing_(std::move(failing)),
      shiftedTexts_(std::move(shiftedTexts)), numLock_(numLock) {}

// Reads the plain table alone and ignores Num Lock. The built-in tables do not list the keypad
// digit keys, so those give an empty text here.
std::expected<std::string, Failure> SimKeyLayout::unshiftedText(std::uint16_t keyCode) const {
    // A code out of range or marked as failing is an error, while a key merely absent from the
    // table succeeds with an empty text.
    if (keyCode > 127 || failing_.contains(keyCode))
        return std::unexpected(untranslatable());
    auto it = texts_.find(keyCode);
    return it == texts_.end() ? std::string() : it->second;
}

std::expected<std::string, Failure> SimKeyLayout::typedText(std::uint16_t keyCode,
                                                            bool shift) const {
    if (keyCode > 127 || failing_.contains(keyCode))
        return std::unexpected(untranslatable());
    // Keypad digits are settled before the tables are consulted. The digit comes when exactly one
    // of Num Lock and Shift is on: key 83 gives "1" with Num Lock alone, and an empty text when
    // both or neither are on.
    if (auto digit = keypadDigits().find(keyCode); digit != keypadDigits().end())
        return numLock_ != shift ? digit->second : std::string();
    const auto& table = shift ? shiftedTexts_ : texts_;
    auto it = table.find(keyCode);
    return it == table.end() ? std::string() : it->second;
}

// Builds a new layout on each call, so two calls give different pointers even with the same
// setting.
std::shared_ptr<const SimKeyLayout> SimKeyLayout::us(bool numLock) {
    return std::make_shared<SimKeyLayout>(usKeys(), std::set<std::uint16_t>{}, usShiftedKeys(),
                                          numLock);
}
std::shared_ptr<const SimKeyLayout> SimKeyLayout::german(bool numLock) {
    return std::make_shared<SimKeyLayout>(germanKeys(), std::set<std::uint16_t>{},
                                          germanShiftedKeys(), numLock);
}
std::shared_ptr<const SimKeyLayout> SimKeyLayout::french(bool numLock) {
    return std::make_shared<SimKeyLayout>(frenchKeys(), std::set<std::uint16_t>{},
                                          frenchShiftedKeys(), numLock);
}

SimKeyboardInput::SimKeyboardInput(MainQueue& queue) : queue_(queue), layout_(SimKeyLayout::us()) {}

std::shared_ptr<const KeyLayout> SimKeyboardInput::currentKeyLayout() {
    ++reads_;
    return layout_;
}

NotificationCenter::Observation
SimKeyboardInput::observeSelectedInputSourceChanges(std::function<void()> handler) {
    return changes_.observe(changedName, std::move(handler));
}

// A read between this call and the announcement already gets the new layout. Two selections before
// the queue runs cause two announcements, and handlers that read the layout then see the second
// one both times.
void SimKeyboardInput::select(std::shared_ptr<const KeyLayout> layout) {
    layout_ = std::move(layout);
    // The posted task can outlive this object. The object holds the one lasting reference to the
    // flag, so once it is destroyed the lock fails and `this` is not touched.
    queue_.post([alive = std::weak_ptr<bool>(alive_), this] {
        if (alive.lock())
            changes_.post(changedName);
    });
}

} // namespace platform::sim
