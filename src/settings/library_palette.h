#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/library_entry.h"
#include "model/menu_insertion_point.h"
#include "platform/observation.h"
#include "platform/text/url.h"
#include "settings/menu_editor_tab.h"
#include "settings/settings_text.h"

namespace settings {

// One entry of the palette: its title, and its description when it has one.
struct LibraryPaletteRow {
    const model::LibraryEntry* entry;

    const std::string& title() const { return entry->title; }
    std::optional<std::string> description() const;
    static constexpr int descriptionLineLimit = 5;
    static constexpr double spacing = 2;
};

// The palette of item templates beside the outline, with its own selection (none at first).
// Observable: a view that reads the selection is told of its next change. Main thread only.
class LibraryPalette {
public:
    explicit LibraryPalette(MenuEditorActions actions) : actions_(std::move(actions)) {}

    // The palette's entries whose kinds work on this system, as they were when first asked.
    const std::vector<model::LibraryEntry>& entries() const;
    // The selected entry's id.
    const std::optional<std::string>& selection() const;
    void setSelection(std::optional<std::string> id);

    const model::LibraryEntry* selectedEntry() const;
    // "Add to Menu" or "Add to Submenu", with "…" for an entry that asks for files first.
    std::string addButtonTitle() const;
    bool isAddEnabled() const { return selection().has_value(); }
    // Adds a copy of the selected entry's template at the outline's insertion point, or asks for
    // files first and adds those there.
    void addSelectedEntry() const;
    void insertFilesAtPoint(const std::vector<platform::Url>& urls,
                            const model::MenuInsertionPoint& point) const;
    // Starts a drag of the entry: a copy of its template with a new id, recorded as dragged.
    model::MenuItem templateDragPayload(const model::LibraryEntry& entry) const;
    std::string templateDragPreview(const model::LibraryEntry& entry) const;

    static SettingsText dragCaption() { return SettingsText::localized("or drag into the menu"); }
    static constexpr double addBarMargin = 10;

private:
    MenuEditorActions actions_;
    mutable platform::ObservationRegistrar registrar_;
    std::optional<std::string> selection_;
    mutable std::optional<std::vector<model::LibraryEntry>> offered_;
};

} // namespace settings
