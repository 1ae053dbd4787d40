// What a drop onto the menu editor offers is outside input: any MIME types with any bytes, from
// any program. The input is split into (type, data) pairs; each pair is a length byte and the
// type, then two length bytes and the data.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/transfer_item.h"
#include "platform/sim/sim_system.h"
#include "settings/menu_item_list.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::System::install(std::make_unique<platform::sim::SimSystem>());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<platform::TransferItem::Representation> pasteboard;
    std::size_t at = 0;
    auto take = [&](std::size_t count) {
        count = std::min(count, size - at);
        std::string bytes(reinterpret_cast<const char*>(data + at), count);
        at += count;
        return bytes;
    };
    while (at < size && pasteboard.size() < 16) {
        std::size_t typeLength = data[at++];
        auto type = take(typeLength);
        std::size_t dataLength = 0;
        if (at + 2 <= size) {
            dataLength = static_cast<std::size_t>(data[at]) << 8 | data[at + 1];
            at += 2;
        }
        pasteboard.emplace_back(std::move(type), take(dataLength));
    }
    auto items = platform::transferItemsFromPasteboard(pasteboard);
    auto drops = settings::dropValues(items);
    if (drops.size() > items.size())
        std::abort();
    for (const auto& drop : drops) {
        if (!drop.draggedItem() && !(drop.fileURL() && drop.fileURL()->isFileURL()))
            std::abort();
        // A dragged item is added as it came; only the file placeholder adds nothing.
        if (const auto* item = drop.draggedItem();
            item && !drop.menuItem() &&
            (item->kind != model::MenuItemKind::fsObject || item->location))
            std::abort();
    }
    return 0;
}
