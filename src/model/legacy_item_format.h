#pragma once

#include <array>
#include <expected>
#include <optional>
#include <string_view>
#include <vector>

#include "model/menu_item.h"
#include "platform/failure.h"
#include "platform/plist/property_list.h"
#include "platform/text/url.h"

// The older item format, read only: one property-list dictionary per item. What the reader does
// not understand travels on in MenuItem::unrecognizedKeys.
namespace model {

inline constexpr std::array<std::string_view, 5> legacyKeyEquivalentKeys{
    "Key", "KeyModifierShift", "KeyModifierOption", "KeyModifierControl", "KeyModifierNoCommand"};
inline constexpr std::array<std::string_view, 15> legacyKnownKeys{"Kind",
                                                                  "Title",
                                                                  "DisplayName",
                                                                  "Items",
                                                                  "Hidden",
                                                                  "Path",
                                                                  "ScanDepth",
                                                                  "Command",
                                                                  "SystemHotKey",
                                                                  "OSVersion",
                                                                  "Key",
                                                                  "KeyModifierShift",
                                                                  "KeyModifierOption",
                                                                  "KeyModifierControl",
                                                                  "KeyModifierNoCommand"};

// The item of one dictionary, with a new id; none without a text "Kind". Items nested more
// than maximumItemDepth levels deep are dropped.
std::optional<MenuItem> legacyItem(const platform::PlistValue::Dictionary& dictionary);
// The items of an array of dictionaries, in order; entries that yield no item are dropped.
std::vector<MenuItem> legacyItems(const platform::PlistValue::Array& array);
// The shortcut of "Key" and the four modifier keys, whose presence alone counts.
std::optional<KeyEquivalentSpec>
legacyKeyEquivalent(const platform::PlistValue::Dictionary& dictionary);
// The location of "Path", resolved once: a location made from the file found, else the path and
// the title as stored.
ItemLocation legacyLocation(const platform::PlistValue::Dictionary& dictionary);

// The items of an older menu file: a property list whose top level is a dictionary holding, under
// the key, an array of item dictionaries. Fails on a read or parse error, and with
// propertyListReadCorrupt on any other shape.
std::expected<std::vector<MenuItem>, platform::Failure> loadLegacyMenu(const platform::Url& fileURL,
                                                                       std::string_view key);

// The stable text kept for a value that the reader does not understand: a text is itself, a
// number its decimal digits.
std::string legacyValueDescription(const platform::PlistValue& value);

} // namespace model
