#pragma once

#include <memory>
#include <vector>

#include "platform/desktop/transfer_item.h"

class QMimeData;

namespace platform::linux_desktop {

// What Qt's drag data offers, as (MIME type, bytes) in its order of formats.
std::vector<TransferItem::Representation> pasteboardOf(const QMimeData& data);
// Qt's drag data for the items.
std::unique_ptr<QMimeData> mimeDataFor(const std::vector<TransferItem>& items);

} // namespace platform::linux_desktop
