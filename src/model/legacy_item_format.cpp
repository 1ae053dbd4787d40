/*
 * Turns dictionaries of the older menu format into MenuItem trees. Loading a file checks that the
 * array under the key holds only dictionaries, then hands it to a recursive reader that passes a
 * depth down, so nesting stays bounded. Each dictionary gives a kind, a title, a shortcut, a
 * location and children, and keys outside the known list are kept as description texts. A
 * dictionary that yields no item is skipped, whereas a wrong top-level shape fails the whole load.
 */
#include "model/legacy_item_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "model/menu_item_coding.h"
#include "platform/files/file_contents.h"
#include "platform/text/text.h"

namespace model {

namespace {

using platform::PlistValue;
using Dictionary = PlistValue::Dictionary;

// Null both when the key is missing and when its value is not a text, so a mistyped "Title" lets
// "DisplayName" take over.
const std::string* textFor(const Dictionary& dictionary, std::string_view key) {
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : found->second.asString();
}

bool has(const Dictionary& dictionary, std::string_view key) {
    return dictionary.find(key) != dictionary.end();
}

bool isKnownKey(std::string_view key) {
    return std::find(legacyKnownKeys.begin(), legacyKnownKeys.end(), key) != legacyKnownKeys.end();
}

std::string realDescription(double value) {
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char buffer[64];
    // to_chars writes the shortest digits that read back as the same double and ignores the
    // locale, so 0.1 gives "0.1" and 2.0 gives "2".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string dateDescription(PlistValue::Date date) {
    // Seconds from 1970 to 2001.
    constexpr double referenceOffset = 978307200.0;
    // Rounds down instead of towards zero, so half a second before 1970 falls in the last second
    // of 1969.
    double seconds = std::floor(date.sinceReferenceDate + referenceOffset);
    // The bounds lie near the years 5 and 9892. Dates outside them fall back to the raw number of
    // seconds, and so does NaN: both comparisons are false for it, which the negation turns into a
    // match.
    if (!(seconds > -6.2e10 && seconds < 2.5e11))
        return realDescription(date.sinceReferenceDate);
    auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    gmtime_r(&time, &parts);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M:%S +0000", &parts);
    return buffer;
}

std::string dataDescription(const PlistValue::Data& data) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text = "{length = " + std::to_string(data.size()) + ", bytes = 0x";
    for (auto byte : data) {
        // High half first: the bytes 0x01 and 0x1f give {length = 2, bytes = 0x011f}.
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0f]);
    }
    return text + "}";
}

std::optional<MenuItem> itemAt(const Dictionary& dictionary, int depth);

std::vector<MenuItem> itemsAt(const PlistValue::Array& array, int depth) {
    std::vector<MenuItem> items;
    items.reserve(array.size());
    for (auto& element : array)
        if (auto* dictionary = element.asDictionary())
            if (auto item = itemAt(*dictionary, depth))
                items.push_back(std::move(*item));
    return items;
}

// Only excessive nesting or the lack of a text "Kind" costs the item; other fields that are
// missing or mistyped leave their defaults.
std::optional<MenuItem> itemAt(const Dictionary& dictionary, int depth) {
    if (depth > maximumItemDepth)
        return std::nullopt;
    auto* kindText = textFor(dictionary, "Kind");
    if (!kindText)
        return std::nullopt;
    auto kind = kindFromRawString(*kindText);
    // A menuCommand item takes the kind mapped from its "Command" text; without such a text or
    // mapping it stays a menuCommand.
    if (kind == MenuItemKind::menuCommand)
        if (auto* command = textFor(dictionary, "Command"))
            if (auto mapped = legacyCommandKind(*command))
                kind = *mapped;

    // kind is moved from here, so nothing below may read it.
    MenuItem item(std::move(kind));
    if (auto* title = textFor(dictionary, "Title"))
        item.title = *title;
    else if (auto* name = textFor(dictionary, "DisplayName"))
        item.title = *name;
    // Presence alone hides the item, even when the stored value is false.
    item.isHidden = has(dictionary, "Hidden");
    item.keyEquivalent = legacyKeyEquivalent(dictionary);
    if (auto found = dictionary.find("ScanDepth"); found != dictionary.end())
        if (auto* depthValue = found->second.asInteger())
            item.scanDepth = *depthValue;
    if (has(dictionary, "Path"))
        item.location = legacyLocation(dictionary);
    if (auto found = dictionary.find("Items"); found != dictionary.end()) {
        auto* children = found->second.asArray();
        // One element that is not a dictionary rejects the whole list and leaves the item without
        // children.
        if (children && std::all_of(children->begin(), children->end(),
                                    [](const PlistValue& child) { return child.asDictionary(); }))
            item.children = itemsAt(*children, depth + 1);
    }
    // "SystemHotKey" and "OSVersion" are known keys, so they are neither used nor kept. A known
    // key with an unusable value, such as a text under "ScanDepth", is not kept either.
    for (auto& [key, value] : dictionary)
        if (!isKnownKey(key))
            item.unrecognizedKeys[key] = legacyValueDescription(value);
    return item;
}

} // namespace

std::optional<MenuItem> legacyItem(const Dictionary& dictionary) {
    return itemAt(dictionary, 1);
}

std::vector<MenuItem> legacyItems(const PlistValue::Array& array) {
    return itemsAt(array, 1);
}

std::optional<KeyEquivalentSpec> legacyKeyEquivalent(const Dictionary& dictionary) {
    auto* key = textFor(dictionary, "Key");
    if (!key || key->empty())
        return std::nullopt;
    KeyEquivalentSpec keySpec;
    // The count is taken before upper-casing, so ß passes as one character although it is stored
    // as "SS". Longer texts must name a key and keep their own spelling.
    if (platform::text::characterCount(*key) == 1)
        keySpec.trigger = KeyEquivalentSpec::Trigger::character(platform::text::upper(*key));
    else if (namedKeyCode(*key))
        keySpec.trigger = KeyEquivalentSpec::Trigger::named(*key);
    else
        return std::nullopt;
    keySpec.shift = has(dictionary, "KeyModifierShift");
    keySpec.option = has(dictionary, "KeyModifierOption");
    keySpec.control = has(dictionary, "KeyModifierControl");
    keySpec.noCommand = has(dictionary, "KeyModifierNoCommand");
    return keySpec;
}

ItemLocation legacyLocation(const Dictionary& dictionary) {
    std::optional<std::string> path;
    if (auto* text = textFor(dictionary, "Path"))
        path = *text;
    std::optional<std::string> name;
    if (auto* title = textFor(dictionary, "Title"))
        name = *title;
    else if (auto* displayName = textFor(dictionary, "DisplayName"))
        name = *displayName;
    ItemLocation stored{std::nullopt, std::move(path), std::move(name)};
    if (auto resolved = stored.resolve())
        return ItemLocation::forFileURL(resolved->first);
    return stored;
}

std::expected<std::vector<MenuItem>, platform::Failure> loadLegacyMenu(const platform::Url& fileURL,
                                                                       std::string_view key) {
    auto bytes = platform::readFileContents(fileURL);
    if (!bytes)
        return std::unexpected(bytes.error());
    auto object = platform::readPropertyList(*bytes);
    if (!object)
        return std::unexpected(object.error());
    // A missing key and a value that is not an array both become null and fail below; an empty
    // array passes and gives no items.
    auto* array = object->find(key) ? object->find(key)->asArray() : nullptr;
    if (!array || !std::all_of(array->begin(), array->end(),
                               [](const PlistValue& element) { return element.asDictionary(); }))
        return std::unexpected(
            platform::Failure::cocoa(platform::cocoa::propertyListReadCorrupt, {}));
    return legacyItems(*array);
}

std::string legacyValueDescription(const PlistValue& value) {
    switch (value.type()) {
    case PlistValue::Type::string:
        return *value.asString();
    case PlistValue::Type::integer:
        return std::to_string(*value.asInteger());
    case PlistValue::Type::real:
        return realDescription(*value.asReal());
    case PlistValue::Type::boolean:
        // The text does not keep the type: true and the integer 1 both read "1".
        return *value.asBoolean() ? "1" : "0";
    case PlistValue::Type::date:
        return dateDescription(*value.asDate());
    case PlistValue::Type::data:
        return dataDescription(*value.asData());
    case PlistValue::Type::array: {
        std::string text = "(";
        bool first = true;
        for (auto& element : *value.asArray()) {
            text += first ? "" : ", ";
            text += legacyValueDescription(element);
            first = false;
        }
        return text + ")";
    }
    case PlistValue::Type::dictionary: {
        std::string text = "{";
        // Every pair ends in "; ", the last one too, so a single pair reads {a = 1; }.
        for (auto& [key, element] : *value.asDictionary())
            text += key + " = " + legacyValueDescription(element) + "; ";
        return text + "}";
    }
    }
    return {};
}

} // namespace model
