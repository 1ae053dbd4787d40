/*
 * Reads an RSS update feed into checked items and picks the newest one the program may take.
 * parse() walks the XML as a stream, gathers each item's text in a RawItem and passes it to
 * complete() at the item's end. A fault in the document fails the whole parse, while an incomplete
 * item is merely left out. bestUpdate() works on the resulting list and compares dotted versions
 * number by number.
 */
#include "platform/network/update_feed.h"

#include <charconv>
#include <libxml/xmlreader.h>
#include <memory>
#include <mutex>

#include "platform/network/update_errors.h"
#include "platform/text/base64.h"

namespace platform::update_feed {

namespace {

Failure unreadable(std::string_view why) {
    return updateFailure(update_error::feedUnreadable,
                         "The update feed could not be read: " + std::string(why) + ".");
}

struct ReaderDeleter {
    void operator()(xmlTextReaderPtr reader) const { xmlFreeTextReader(reader); }
};
using Reader = std::unique_ptr<xmlTextReader, ReaderDeleter>;

// libxml2's parser prints its errors unless a handler takes them; the reader's status tells
// that there was one.
void ignoreError(void*, xmlErrorPtr) {}

// The view borrows libxml2's string, so it must be used or copied before that string is freed or
// the reader moves on. Null gives an empty view.
std::string_view text(const xmlChar* value) {
    return value ? std::string_view(reinterpret_cast<const char*>(value)) : std::string_view();
}

std::string trimmed(std::string_view value) {
    constexpr std::string_view space = " \t\r\n";
    auto begin = value.find_first_not_of(space);
    if (begin == std::string_view::npos)
        return {};
    auto end = value.find_last_not_of(space);
    return std::string(value.substr(begin, end - begin + 1));
}

// Digits only, with no sign or spaces. Nineteen digits at most, since the largest such number,
// 9999999999999999999, still fits in 64 bits.
std::optional<std::uint64_t> decimal(std::string_view value) {
    if (value.empty() || value.size() > 19)
        return std::nullopt;
    std::uint64_t number = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size())
        return std::nullopt;
    return number;
}

// The fields of one item as the document gives them, before they are checked.
struct RawItem {
    std::string title, version, shortVersion, channel, notes;
    bool hasEnclosure = false;
    std::string url, length, signature;
};

// Turns the gathered text into an Item, or gives none when the version is not dotted numbers, the
// short version or URL is empty, the length is zero or not a number, or the signature does not
// decode to signatureSize bytes. Title and channel may be empty, and the notes keep their white
// space.
std::optional<Item> complete(const RawItem& raw) {
    Item item;
    item.version = trimmed(raw.version);
    item.shortVersion = trimmed(raw.shortVersion);
    item.channel = trimmed(raw.channel);
    item.title = trimmed(raw.title);
    item.notes = raw.notes;
    item.enclosure.url = trimmed(raw.url);
    if (!versionNumbers(item.version) || item.shortVersion.empty() || !raw.hasEnclosure ||
        item.enclosure.url.empty())
        return std::nullopt;
    auto length = decimal(trimmed(raw.length));
    auto signature = base64::decode(trimmed(raw.signature));
    if (!length || *length == 0 || !signature || signature->size() != signatureSize)
        return std::nullopt;
    item.enclosure.length = *length;
    item.enclosure.signature = std::move(*signature);
    return item;
}

enum class Field { none, title, version, shortVersion, channel, notes };

// Matches by namespace URI, so the prefix a feed chooses does not matter. A version element
// outside feedNamespace gives none and its text is ignored.
Field fieldOf(std::string_view name, std::string_view space) {
    if (space.empty()) {
        if (name == "title")
            return Field::title;
        if (name == "description")
            return Field::notes;
    } else if (space == feedNamespace) {
        if (name == "version")
            return Field::version;
        if (name == "shortVersion")
            return Field::shortVersion;
        if (name == "channel")
            return Field::channel;
    }
    return Field::none;
}

std::string* target(RawItem& item, Field field) {
    switch (field) {
    case Field::title:
        return &item.title;
    case Field::version:
        return &item.version;
    case Field::shortVersion:
        return &item.shortVersion;
    case Field::channel:
        return &item.channel;
    case Field::notes:
        return &item.notes;
    case Field::none:
        break;
    }
    return nullptr;
}

// A second enclosure in the same item replaces the values of the first.
void readEnclosure(xmlTextReaderPtr reader, RawItem& item) {
    item.hasEnclosure = true;
    auto attribute = [&](const char* name, const char* space) {
        xmlChar* value = space ? xmlTextReaderGetAttributeNs(reader, BAD_CAST name, BAD_CAST space)
                               : xmlTextReaderGetAttribute(reader, BAD_CAST name);
        // Copied before the free, because the attribute functions return memory that the caller
        // owns. A missing attribute becomes an empty string, and complete() then refuses an item
        // without a URL or length.
        std::string result(text(value));
        xmlFree(value);
        return result;
    };
    item.url = attribute("url", nullptr);
    item.length = attribute("length", nullptr);
    const std::string space(feedNamespace);
    item.signature = attribute("signature", space.c_str());
}

} // namespace

std::expected<std::vector<Item>, Failure> parse(std::string_view document) {
    // Checked before anything else, which also keeps the size in range for the cast to int below.
    if (document.size() > maximumFeedSize)
        return std::unexpected(unreadable("it is larger than 1 MiB"));
    if (trimmed(document).empty())
        return std::unexpected(unreadable("it is empty"));
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    // No network, no document type, no entity expansion.
    Reader reader(xmlReaderForMemory(document.data(), static_cast<int>(document.size()), nullptr,
                                     nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING));
    if (!reader)
        return std::unexpected(unreadable("it is not XML"));
    xmlTextReaderSetStructuredErrorHandler(reader.get(), ignoreError, nullptr);

    std::vector<Item> items;
    bool sawRoot = false;
    bool inChannel = false;
    // Depth of the open item, or -1 outside one; fieldDepth does the same for the open field.
    int itemDepth = -1;
    RawItem raw;
    Field field = Field::none;
    int fieldDepth = -1;
    for (;;) {
        int status = xmlTextReaderRead(reader.get());
        if (status == 0)
            break;
        // An error late in the document also discards the items gathered so far, so a truncated
        // feed never gives a partial list.
        if (status < 0)
            return std::unexpected(unreadable("it is not well-formed XML"));
        int type = xmlTextReaderNodeType(reader.get());
        // The root has depth 0, channel 1, item 2 and an item's fields 3. An end element reports
        // the same depth as its start, which is how the branches below pair them.
        int depth = xmlTextReaderDepth(reader.get());
        if (type == XML_READER_TYPE_DOCUMENT_TYPE || type == XML_READER_TYPE_ENTITY_REFERENCE ||
            type == XML_READER_TYPE_ENTITY)
            return std::unexpected(unreadable("it declares a document type or entities"));
        auto name = text(xmlTextReaderConstLocalName(reader.get()));
        auto space = text(xmlTextReaderConstNamespaceUri(reader.get()));
        if (type == XML_READER_TYPE_ELEMENT) {
            // The reader reports no end element for a self-closing one, so state that an end
            // element would reset must not be set for it.
            bool empty = xmlTextReaderIsEmptyElement(reader.get()) == 1;
            if (depth == 0) {
                if (name != "rss" || !space.empty())
                    return std::unexpected(unreadable("it is not an RSS feed"));
                sawRoot = true;
            } else if (depth == 1) {
                inChannel = name == "channel" && space.empty() && !empty;
            } else if (depth == 2 && inChannel && name == "item" && space.empty()) {
                // An empty item is incomplete.
                raw = RawItem{};
                itemDepth = empty ? -1 : depth;
            } else if (itemDepth >= 0 && depth == itemDepth + 1) {
                // The enclosure is read at its start element, since its data is in attributes; it
                // may be self-closing or not.
                if (name == "enclosure" && space.empty()) {
                    readEnclosure(reader.get(), raw);
                } else if (!empty) {
                    field = fieldOf(name, space);
                    fieldDepth = depth;
                }
            }
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            if (depth == 1) {
                inChannel = false;
            } else if (depth == fieldDepth) {
                field = Field::none;
                fieldDepth = -1;
            } else if (depth == itemDepth) {
                // The item is checked only here, once all its fields are in, so their order in the
                // feed does not matter.
                if (auto item = complete(raw))
                    items.push_back(std::move(*item));
                itemDepth = -1;
            }
        } else if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                    type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
                    type == XML_READER_TYPE_WHITESPACE) &&
                   field != Field::none) {
            // Appended, because one field's text can come in several nodes, for example around a
            // CDATA section. Text inside nested elements is taken too, as the field stays open
            // until its own end element.
            if (auto* value = target(raw, field))
                value->append(text(xmlTextReaderConstValue(reader.get())));
        }
    }
    if (!sawRoot)
        return std::unexpected(unreadable("it is not an RSS feed"));
    return items;
}

// "2.1.0" gives 2, 1, 0. An empty part makes the whole version invalid, so "", "2..1" and "2.1."
// give none, as does a part longer than 19 digits.
std::optional<std::vector<std::uint64_t>> versionNumbers(std::string_view version) {
    std::vector<std::uint64_t> numbers;
    while (true) {
        auto dot = version.find('.');
        auto part = version.substr(0, dot);
        if (part.empty() || part.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        auto number = decimal(part);
        if (!number)
            return std::nullopt;
        numbers.push_back(*number);
        if (dot == std::string_view::npos)
            break;
        version.remove_prefix(dot + 1);
    }
    return numbers;
}

// Missing parts count as zero: 2.1 equals 2.1.0, and 2.10 is newer than 2.9 because the parts are
// compared as numbers.
int compareVersions(const std::vector<std::uint64_t>& a, const std::vector<std::uint64_t>& b) {
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        auto x = i < a.size() ? a[i] : 0;
        auto y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Gives none when the running version cannot be read or nothing newer is offered. Items without a
// channel are open to everyone; the others need theirs among the allowed ones.
std::optional<Item> bestUpdate(const std::vector<Item>& items, std::string_view currentVersion,
                               const std::set<std::string>& allowedChannels) {
    auto current = versionNumbers(currentVersion);
    if (!current)
        return std::nullopt;
    const Item* best = nullptr;
    // Starting from the running version means that only a strictly newer item can win. With 2.1
    // running and 2.0, 2.3, 2.2 offered, 2.3 is chosen; of two equal versions the first in the
    // feed stays.
    std::vector<std::uint64_t> bestVersion = *current;
    for (const auto& item : items) {
        if (!item.channel.empty() && !allowedChannels.contains(item.channel))
            continue;
        auto version = versionNumbers(item.version);
        if (version && compareVersions(*version, bestVersion) > 0) {
            best = &item;
            bestVersion = *version;
        }
    }
    if (!best)
        return std::nullopt;
    return *best;
}

} // namespace platform::update_feed
