/*
 * Copies drag data between QMimeData and the program's (type, bytes) pairs, in either direction.
 */
#include "platform/linux/qt_transfer_items.h"

#include <QMimeData>
#include <QStringList>

namespace platform::linux_desktop {

std::vector<TransferItem::Representation> pasteboardOf(const QMimeData& data) {
    std::vector<TransferItem::Representation> pasteboard;
    for (const auto& format : data.formats()) {
        auto bytes = data.data(format);
        // The length is given because the data may be binary, and a zero byte would otherwise end
        // the string.
        pasteboard.emplace_back(
            format.toStdString(),
            std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    }
    return pasteboard;
}

std::unique_ptr<QMimeData> mimeDataFor(const std::vector<TransferItem>& items) {
    auto data = std::make_unique<QMimeData>();
    // QMimeData holds one value for a type, so of two pairs with the same type the later one
    // stays.
    for (const auto& [type, bytes] : pasteboardRepresentations(items))
        data->setData(QString::fromStdString(type),
                      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return data;
}

} // namespace platform::linux_desktop
