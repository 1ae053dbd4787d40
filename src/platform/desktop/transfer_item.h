#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/desktop/content_type.h"
#include "platform/text/url.h"

namespace platform {

// What one dragged item offers: its data in one or more representations, each under a MIME
// type, in the order the source offered them.
class TransferItem {
public:
    using Representation = std::pair<std::string, std::string>; // MIME type, bytes

    // Replaces the data under the type's MIME type, or adds it after the others.
    void setData(const ContentType& type, std::string bytes);
    const std::string* data(const ContentType& type) const;
    bool offers(const ContentType& type) const { return data(type) != nullptr; }

    // The standard URL representation.
    void setURL(const Url& url);
    // The first URL of the URL representation; none when it holds none.
    std::optional<Url> url() const;

    const std::vector<Representation>& representations() const { return representations_; }

private:
    std::vector<Representation> representations_;
};

// The items of a drag or a paste, from the representations it offers (MIME type, bytes): one item
// that holds every representation but the URL list, when there is any, then one item per URL
// of the URL list.
std::vector<TransferItem>
transferItemsFromPasteboard(const std::vector<TransferItem::Representation>& pasteboard);
// What a drag or a copy of the items offers: their URLs in one URL list, after the other
// representations in order (for a type that repeats, the first item's data).
std::vector<TransferItem::Representation>
pasteboardRepresentations(const std::vector<TransferItem>& items);

// The text/uri-list form: one URL a line, lines ended by CR LF, "#" lines are comments.
std::string uriList(const std::vector<Url>& urls);
// The list's lines, without their line ends, leaving out blank lines and "#" comments.
std::vector<std::string_view> uriListLines(std::string_view text);
// The lines that are URLs; others are skipped.
std::vector<Url> parseURIList(std::string_view text);

} // namespace platform
