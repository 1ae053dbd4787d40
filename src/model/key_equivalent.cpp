/*
 * Compares, hashes and spells out keyboard shortcuts, and turns key names into virtual key codes.
 * Equality and hash read the same five parts, so a shortcut works as a key in hashed containers.
 * The two spellings serve different ends: the glyph text tells shortcuts apart, while the display
 * text goes through the platform's own notation.
 */
#include "model/key_equivalent.h"

#include "model/hashing.h"
#include "platform/input/event_modifiers.h"
#include "platform/input/shortcut_text.h"
#include "platform/text/text.h"

namespace model {

bool operator==(const KeyEquivalentSpec::Trigger& a, const KeyEquivalentSpec::Trigger& b) {
    return a.kind == b.kind && platform::text::equal(a.text, b.text);
}

bool operator==(const KeyEquivalentSpec& a, const KeyEquivalentSpec& b) {
    return a.trigger == b.trigger && a.shift == b.shift && a.option == b.option &&
           a.control == b.control && a.noCommand == b.noCommand;
}

// Must stay in step with operator==: a field added there belongs here too, and the text needs the
// platform hash that pairs with its equality.
std::size_t KeyEquivalentSpec::hash() const {
    std::size_t seed = trigger.kind == Trigger::Case::character ? 0 : 1;
    hashCombine(seed, platform::text::hash(trigger.text));
    for (bool flag : {shift, option, control, noCommand})
        hashCombine(seed, flag ? 1 : 0);
    return seed;
}

std::string KeyEquivalentSpec::description() const {
    std::string text;
    if (control)
        text += "⌃";
    if (option)
        text += "⌥";
    if (shift)
        text += "⇧";
    if (!noCommand)
        text += "⌘";
    // Upper-casing gives "m" and "M" the same text: control and shift with "m" yield "⌃⇧⌘M".
    auto key = platform::text::upper(trigger.text);
    if (trigger.kind == Trigger::Case::named && key == "ESC")
        text += "⎋";
    else
        text += key;
    return text;
}

std::string KeyEquivalentSpec::displayText() const {
    namespace modifier = platform::event_modifier;
    // Command is stored inverted, so its bit is set when noCommand is false; "f5" with noCommand
    // and no other flag gives mask 0 and "F5".
    std::uint64_t mask = (control ? modifier::control : 0) | (option ? modifier::option : 0) |
                         (shift ? modifier::shift : 0) | (noCommand ? 0 : modifier::command);
    std::string key;
    if (trigger.kind == Trigger::Case::named)
        key = platform::text::lower(trigger.text) == "esc" ? "Esc"
                                                           : platform::text::upper(trigger.text);
    else
        key = platform::keyEquivalentName(trigger.text);
    return platform::shortcutText(mask, key);
}

const std::unordered_map<std::string, std::uint16_t>& namedKeyCodes() {
    static const std::unordered_map<std::string, std::uint16_t> table{
        {"f1", 122},  {"f2", 120},  {"f3", 99},   {"f4", 118},  {"f5", 96},   {"f6", 97},
        {"f7", 98},   {"f8", 100},  {"f9", 101},  {"f10", 109}, {"f11", 103}, {"f12", 111},
        {"f13", 105}, {"f14", 107}, {"f15", 113}, {"esc", 53},
    };
    return table;
}

std::optional<std::uint16_t> namedKeyCode(std::string_view name) {
    auto& table = namedKeyCodes();
    // The table's names are lower case, so "F5" is found as "f5" and gives 96; "f16" gives none.
    auto found = table.find(platform::text::lower(name));
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

} // namespace model
