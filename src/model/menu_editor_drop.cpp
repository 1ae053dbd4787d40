/*
 * Carries menu items through drag and drop. A dragged item leaves as one JSON object under the
 * application's own content type. A drop is read from that type first and from a URL otherwise,
 * and menuItem then turns either one into the item to insert.
 */
#include "model/menu_editor_drop.h"

#include "model/menu_item_coding.h"

namespace model {

const platform::ContentType& menuItemContentType() {
    static const auto type =
        platform::ContentType::exportedType("com.quellwright.PomodeckRevela.menu-item");
    return type;
}

std::expected<std::string, platform::Failure> encodeDraggedItem(const MenuItem& item) {
    return encodeJsonItem(item);
}

std::expected<MenuItem, platform::Failure> decodeDraggedItem(std::string_view json) {
    return decodeJsonItem(json);
}

std::expected<platform::TransferItem, platform::Failure>
menuItemTransferRepresentation(const MenuItem& item) {
    auto json = encodeDraggedItem(item);
    if (!json)
        return std::unexpected(json.error());
    platform::TransferItem transfer;
    transfer.setData(menuItemContentType(), std::move(*json));
    return transfer;
}

std::expected<MenuEditorDrop, MenuEditorDrop::ImportError>
MenuEditorDrop::transferRepresentation(const platform::TransferItem& dropped) {
    // Once the drop holds an item, a decoding failure ends the import; a URL offered beside it is
    // not tried.
    if (const auto* json = dropped.data(menuItemContentType())) {
        auto item = decodeDraggedItem(*json);
        if (!item)
            return std::unexpected(item.error());
        return MenuEditorDrop::item(std::move(*item));
    }
    if (dropped.offers(platform::ContentType::url())) {
        auto url = dropped.url();
        // Offering the URL type does not guarantee a URL, so an empty result fails separately.
        if (!url)
            return std::unexpected(platform::Failure::cocoa(coder_error::readCorrupt,
                                                            "The dropped URL list holds no URL."));
        if (!url->isFileURL())
            return std::unexpected(NotAFile{});
        return MenuEditorDrop::file(std::move(*url));
    }
    return std::unexpected(platform::Failure::cocoa(coder_error::valueNotFound,
                                                    "The drop offers no menu item and no URL."));
}

std::optional<MenuItem> MenuEditorDrop::menuItem() const {
    if (const auto* item = draggedItem()) {
        if (item->kind == MenuItemKind::fsObject && !item->location)
            return std::nullopt;
        return *item;
    }
    // The variant holds one of two types, so without a dragged item the URL is there.
    const auto& url = *fileURL();
    // The constructor draws a new id, so dropping one file twice gives two distinct items.
    MenuItem item(MenuItemKind::fsObject);
    item.title = fileDisplayName(url);
    item.location = ItemLocation::forFileURL(url);
    return item;
}

} // namespace model
