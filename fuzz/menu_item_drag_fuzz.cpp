#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "model/menu_editor_drop.h"

// A drag payload is outside input: JSON from any application, or any bytes at all.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string json(reinterpret_cast<const char*>(data), size);
    auto check = [](bool holds) {
        if (!holds)
            std::abort();
    };
    platform::TransferItem dropped;
    dropped.setData(model::menuItemContentType(), json);
    auto drop = model::MenuEditorDrop::transferRepresentation(dropped);
    auto item = model::decodeDraggedItem(json);
    check(drop.has_value() == item.has_value());
    if (!item)
        return 0;
    check(drop->draggedItem() && *drop->draggedItem() == *item);

    // What was read can be dragged again and reads back the same.
    auto again = model::encodeDraggedItem(*item);
    check(again.has_value());
    auto back = model::decodeDraggedItem(*again);
    check(back && *back == *item && back->hash() == item->hash());
    return 0;
}
