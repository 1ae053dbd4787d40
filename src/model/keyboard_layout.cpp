/*
 * Finds the key that types a character by turning the current keyboard layout into a table from
 * characters to key codes. The first lookup starts following layout changes and then builds the
 * table; later lookups only read it. A change drops the table before the notification goes out, so
 * the next lookup builds a new one. The table and the observation share one state object held by
 * the installed system.
 */
#include "model/keyboard_layout.h"

#include <memory>

#include "platform/input/keyboard_input.h"
#include "platform/notification_center.h"
#include "platform/system.h"

namespace model {

namespace {

// The process's layout values; they live with the installed system.
struct KeyboardLayoutState {
    std::optional<KeyCodeTable> keyCodeTable;
    std::optional<platform::NotificationCenter::Observation> observer;
};

KeyboardLayoutState& state() {
    return platform::System::current().sharedInstance<KeyboardLayoutState>(
        [] { return std::make_unique<KeyboardLayoutState>(); });
}

} // namespace

std::optional<std::uint16_t> keyCodeForCharacter(std::string_view character) {
    auto key = platform::text::lower(character);
    auto& values = state();
    if (!values.keyCodeTable) {
        // Ensures that the table built next is dropped when the layout changes. After a drop this
        // runs again and returns early, as the observer is still set.
        observeInputSourceChanges();
        values.keyCodeTable = currentKeyCodeTable();
    }
    auto it = values.keyCodeTable->find(key);
    if (it == values.keyCodeTable->end())
        return std::nullopt;
    return it->second;
}

const std::optional<KeyCodeTable>& keyCodeTable() {
    return state().keyCodeTable;
}

KeyCodeTable currentKeyCodeTable() {
    KeyCodeTable table;
    if (auto layout = platform::keyboardInput().currentKeyLayout())
        fillKeyCodeTable(*layout, table);
    return table;
}

void fillKeyCodeTable(const platform::KeyLayout& layout, KeyCodeTable& table) {
    for (std::uint16_t keyCode = 0; keyCode <= 127; ++keyCode) {
        auto text = layout.unshiftedText(keyCode);
        if (!text || text->empty())
            continue;
        auto character = platform::text::firstCharacter(*text);
        if (platform::text::isWhiteSpace(character))
            continue;
        // try_emplace keeps the first entry: when codes 18 and 83 both type 1, the table keeps 18.
        table.try_emplace(std::move(character), keyCode);
    }
}

void observeInputSourceChanges() {
    auto& values = state();
    if (values.observer)
        return;
    values.observer =
        platform::keyboardInput().observeSelectedInputSourceChanges(keyboardLayoutDidChange);
}

void keyboardLayoutDidChange() {
    state().keyCodeTable.reset();
    platform::notificationCenter().post(keyboardLayoutChangedName);
}

} // namespace model
