/*
 * Converts between the flat list of MIME-typed representations that a drag or paste carries and
 * the items the program works with. Data is found by MIME type alone, and setData() replaces in
 * place, so an item holds at most one entry per MIME type. Coming in, a URL list is split into one
 * item per URL; going out, the URLs of the items are joined into one list again. Both directions
 * use uriList() and parseURIList(), so they share one text form.
 */
#include "platform/desktop/transfer_item.h"

#include <algorithm>
#include <iterator>

#include "platform/text/text.h"

namespace platform {

ContentType ContentType::exportedType(std::string_view identifier) {
    return {std::string(identifier), "application/x-" + text::lower(identifier)};
}

const ContentType& ContentType::url() {
    static const ContentType type{"public.url", "text/uri-list"};
    return type;
}

void TransferItem::setData(const ContentType& type, std::string bytes) {
    auto it = std::ranges::find(representations_, type.mimeType, &Representation::first);
    if (it != representations_.end())
        it->second = std::move(bytes);
    else
        representations_.emplace_back(type.mimeType, std::move(bytes));
}

// The pointer leads into the item's own storage, so a later setData() may invalidate it.
const std::string* TransferItem::data(const ContentType& type) const {
    auto it = std::ranges::find(representations_, type.mimeType, &Representation::first);
    return it == representations_.end() ? nullptr : &it->second;
}

void TransferItem::setURL(const Url& url) {
    setData(ContentType::url(), uriList({url}));
}

std::optional<Url> TransferItem::url() const {
    const auto* list = data(ContentType::url());
    if (!list)
        return std::nullopt;
    auto urls = parseURIList(*list);
    // A list can be present and still hold no URL, for example only "#" lines, so front() needs
    // this check.
    if (urls.empty())
        return std::nullopt;
    return urls.front();
}

std::vector<TransferItem>
transferItemsFromPasteboard(const std::vector<TransferItem::Representation>& pasteboard) {
    TransferItem others;
    std::vector<TransferItem> urlItems;
    for (const auto& [type, bytes] : pasteboard) {
        if (type == ContentType::url().mimeType) {
            for (const auto& url : parseURIList(bytes)) {
                urlItems.emplace_back();
                urlItems.back().setURL(url);
            }
        } else if (!others.data({"", type})) {
            // Reached only for a type not yet held, because setData() would replace the earlier
            // bytes: of two text/plain entries the first stays. The identifier can be empty since
            // the lookup compares MIME types only.
            others.setData({"", type}, bytes);
        }
    }
    std::vector<TransferItem> items;
    if (!others.representations().empty())
        items.push_back(std::move(others));
    std::ranges::move(urlItems, std::back_inserter(items));
    return items;
}

std::vector<TransferItem::Representation>
pasteboardRepresentations(const std::vector<TransferItem>& items) {
    std::vector<TransferItem::Representation> pasteboard;
    std::vector<Url> urls;
    for (const auto& item : items)
        for (const auto& [type, bytes] : item.representations()) {
            // URL lists are merged rather than dropped as repeats: two items with one URL each
            // give one list of two lines.
            if (type == ContentType::url().mimeType) {
                std::ranges::move(parseURIList(bytes), std::back_inserter(urls));
            } else if (std::ranges::find(pasteboard, type, &TransferItem::Representation::first) ==
                       pasteboard.end()) {
                pasteboard.emplace_back(type, bytes);
            }
        }
    // When no line of the items' lists parsed as a URL, no URL list is offered at all.
    if (!urls.empty())
        pasteboard.emplace_back(ContentType::url().mimeType, uriList(urls));
    return pasteboard;
}

std::string uriList(const std::vector<Url>& urls) {
    std::string text;
    for (const auto& url : urls)
        text += url.string() + "\r\n";
    return text;
}

// The views point into the given text, which must outlive the result.
std::vector<std::string_view> uriListLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = text.substr(0, end);
        // Without a final line feed the rest is the last line, and emptying the text ends the
        // loop: "a\r\n#b\r\nc" gives "a" and "c".
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        if (!line.empty() && !line.starts_with('#'))
            lines.push_back(line);
    }
    return lines;
}

std::vector<Url> parseURIList(std::string_view text) {
    std::vector<Url> urls;
    for (auto line : uriListLines(text))
        if (auto url = Url::parse(line))
            urls.push_back(*url);
    return urls;
}

} // namespace platform
