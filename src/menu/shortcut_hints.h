#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu/dynamic_entry.h"
#include "platform/ui/font.h"
#include "platform/ui/menu.h"

// The shortcuts that files carry in their names, shown after the titles of their rows in one
// right-aligned column. Main thread.
namespace menu {

// Between the widest title and the widest hint.
inline constexpr double shortcutHintGap = 24;

// The entry's shortcut as the user reads it; none for a separator or an entry without one.
std::optional<std::string> shortcutHint(const DynamicEntry& entry);
// The width of the row's text (its attributed title's when it has one) in the font.
double titleWidth(const platform::MenuRow& row, const platform::Font& font);
// Appends a tab and the hint to the title of every row whose entry has one, with one tab stop
// for all of them; rows[i] was built from entries[i]. Changes nothing when no entry has a hint.
void layoutShortcutHints(const std::vector<DynamicEntry>& entries,
                         const std::vector<std::shared_ptr<platform::MenuRow>>& rows);

} // namespace menu
