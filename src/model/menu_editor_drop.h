#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "model/menu_item.h"
#include "platform/desktop/transfer_item.h"
#include "platform/failure.h"
#include "platform/text/url.h"

namespace model {

// The application's own content type for a dragged menu item.
const platform::ContentType& menuItemContentType();

// The drag form of an item: its coded form as one JSON object. The item keeps its id, so a drop
// inside the editor recognises an item already in the tree.
std::expected<std::string, platform::Failure> encodeDraggedItem(const MenuItem& item);
// Fails on malformed JSON, a missing or mistyped key, and nesting deeper than the stored menu
// allows.
std::expected<MenuItem, platform::Failure> decodeDraggedItem(std::string_view json);

// The item as a drag source offers it: its drag form under menuItemContentType.
std::expected<platform::TransferItem, platform::Failure>
menuItemTransferRepresentation(const MenuItem& item);

// What a drop onto the menu editor carries: a dragged menu item, or a file.
class MenuEditorDrop {
public:
    // A dropped URL that is not a file URL.
    struct NotAFile {
        friend bool operator==(NotAFile, NotAFile) = default;
    };
    // NotAFile, or a failure: nothing the editor takes is offered, or the item does not decode.
    using ImportError = std::variant<NotAFile, platform::Failure>;

    static MenuEditorDrop item(MenuItem item) { return MenuEditorDrop(std::move(item)); }
    static MenuEditorDrop file(platform::Url fileURL) { return MenuEditorDrop(std::move(fileURL)); }

    // Reads a dropped item: its menu item when it offers one, else its URL.
    static std::expected<MenuEditorDrop, ImportError>
    transferRepresentation(const platform::TransferItem& dropped);

    const MenuItem* draggedItem() const { return std::get_if<MenuItem>(&value_); }
    const platform::Url* fileURL() const { return std::get_if<platform::Url>(&value_); }

    // The item the drop adds: a dragged item as it is (none for the palette's file placeholder),
    // or a new file item for a file.
    std::optional<MenuItem> menuItem() const;

private:
    explicit MenuEditorDrop(std::variant<MenuItem, platform::Url> value)
        : value_(std::move(value)) {}
    std::variant<MenuItem, platform::Url> value_;
};

} // namespace model
