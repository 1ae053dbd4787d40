#include "settings/library_palette.h"

#include "model/kind_availability.h"
#include "model/menu_store.h"
#include "settings/choose_files_to_add.h"

namespace settings {

using model::LibraryEntry;
using model::MenuItem;

std::optional<std::string> LibraryPaletteRow::description() const {
    if (entry->localizedDescription.empty())
        return std::nullopt;
    return entry->localizedDescription;
}

const std::vector<LibraryEntry>& LibraryPalette::entries() const {
    // Fixed for the palette's life, so that its rows stay where the view put them.
    if (!offered_) {
        offered_.emplace();
        for (const auto& entry : model::libraryEntries())
            if (!model::missingPlaceReason(entry.templateItem.kind))
                offered_->push_back(entry);
    }
    return *offered_;
}

const std::optional<std::string>& LibraryPalette::selection() const {
    registrar_.access(0);
    return selection_;
}

void LibraryPalette::setSelection(std::optional<std::string> id) {
    if (id == selection_)
        return;
    selection_ = std::move(id);
    registrar_.changed(0);
}

const LibraryEntry* LibraryPalette::selectedEntry() const {
    // Reading through selection() registers the observer, so what is built on this, such as the
    // button title, follows the selection. An id that no entry has gives null, as no selection
    // does.
    const auto& selected = selection();
    if (!selected)
        return nullptr;
    for (const auto& entry : entries())
        if (entry.id == *selected)
            return &entry;
    return nullptr;
}

std::string LibraryPalette::addButtonTitle() const {
    auto point = actions_.store().insertionPointForSelection(actions_.state().selection());
    std::string title = std::string("Add to ") + (point.parent ? "Submenu" : "Menu");
    if (const auto* entry = selectedEntry(); entry && entry->needsFile())
        title += "\u2026";
    return title;
}

void LibraryPalette::addSelectedEntry() const {
    const auto* entry = selectedEntry();
    if (!entry)
        return;
    // The point is fixed before the chooser opens, so a selection made meanwhile does not move
    // where the files go.
    auto point = actions_.store().insertionPointForSelection(actions_.state().selection());
    if (entry->needsFile()) {
        // Inserting needs no state of the palette's own, only its actions and the point.
        chooseFilesToAdd([actions = actions_, point](std::vector<platform::Url> urls) {
            LibraryPalette(actions).insertFilesAtPoint(urls, point);
        });
        return;
    }
    MenuItem copy = entry->templateItem;
    // Without a new id, adding the same entry twice would put two items with one id in the menu.
    copy.id = platform::Uuid::random();
    actions_.addItems({std::move(copy)}, point);
}

void LibraryPalette::insertFilesAtPoint(const std::vector<platform::Url>& urls,
                                        const model::MenuInsertionPoint& point) const {
    actions_.addItems(newFileItems(urls), point);
}

MenuItem LibraryPalette::templateDragPayload(const LibraryEntry& entry) const {
    MenuItem copy = entry.templateItem;
    copy.id = platform::Uuid::random();
    // The recorded item and the returned payload share the new id. As the store has no item with
    // that id, dropItems inserts the template instead of moving it.
    actions_.state().setDragged(copy);
    return copy;
}

std::string LibraryPalette::templateDragPreview(const LibraryEntry& entry) const {
    return entry.title;
}

} // namespace settings
