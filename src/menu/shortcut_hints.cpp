/*
 * Appends each entry's shortcut text to its menu row's title after a tab, with one right-aligned
 * tab stop shared by all hinted rows so that the hints line up. Entries and rows are matched by
 * index, so both lists must be in the same order.
 */
#include "menu/shortcut_hints.h"

#include <algorithm>

namespace menu {

std::optional<std::string> shortcutHint(const DynamicEntry& entry) {
    if (entry.isSeparator || !entry.hotkey)
        return std::nullopt;
    return entry.hotkey->displayText();
}

double titleWidth(const platform::MenuRow& row, const platform::Font& font) {
    return platform::fonts().textWidth(row.displayedText(), font);
}

void layoutShortcutHints(const std::vector<DynamicEntry>& entries,
                         const std::vector<std::shared_ptr<platform::MenuRow>>& rows) {
    std::vector<std::optional<std::string>> hints;
    hints.reserve(entries.size());
    for (auto& entry : entries)
        hints.push_back(shortcutHint(entry));
    // Without any hint the rows keep their titles untouched.
    if (std::none_of(hints.begin(), hints.end(), [](auto& hint) { return hint.has_value(); }))
        return;
    auto font = platform::fonts().menuFont(0);
    double widestTitle = 0;
    // Rows without a hint are measured too, so the hint column clears every title.
    for (auto& row : rows)
        if (!row->isSeparator())
            widestTitle = std::max(widestTitle, titleWidth(*row, font));
    double widestHint = 0;
    for (auto& hint : hints)
        if (hint)
            widestHint = std::max(widestHint, platform::fonts().textWidth(*hint, font));
    // With a widest title of 120 and a widest hint of 30, hints end at 150 plus the gap.
    double tabLocation = widestTitle + shortcutHintGap + widestHint;
    for (std::size_t i = 0; i < rows.size() && i < hints.size(); ++i) {
        if (!hints[i])
            continue;
        auto& row = *rows[i];
        auto title = row.attributedTitle().value_or(
            platform::AttributedTitle{row.title(), font, std::nullopt});
        if (title.text.empty())
            continue;
        // The hint takes the title's own attributes, so a note keeps its italic font.
        title.text += "\t" + *hints[i];
        title.rightTabStop = tabLocation;
        row.setAttributedTitle(std::move(title));
    }
}

} // namespace menu
