#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "model/menu_item.h"
#include "platform/failure.h"
#include "platform/plist/property_list.h"

// The keyed coded form of menu items, for the property-list coder (the stored menu) and the JSON
// coder (one item in a drag payload).
namespace model {

// Items nested deeper than this (a top-level item is at depth 1) are refused by both coders, so
// that recursion over stored or dragged data stays bounded.
inline constexpr int maximumItemDepth = 100;

// Foundation's coder error codes.
namespace coder_error {
inline constexpr long valueNotFound = 4865;
inline constexpr long readCorrupt = 4864;
inline constexpr long invalidValue = 4866;
} // namespace coder_error

// An array of coded items. Fails with invalidValue on a tree nested too deeply.
std::expected<platform::PlistValue, platform::Failure>
encodePlistItems(const std::vector<MenuItem>& items);
// The same array written straight to a binary property list, without a value tree. Fails as
// encodePlistItems does, and with propertyListWriteInvalid as writeBinaryPropertyList does.
std::expected<std::vector<std::uint8_t>, platform::Failure>
encodeBinaryPlistItems(const std::vector<MenuItem>& items);
// Any malformed item fails the whole array.
std::expected<std::vector<MenuItem>, platform::Failure>
decodePlistItems(const platform::PlistValue& array);
// The same, taking the texts and data out of the array instead of copying them.
std::expected<std::vector<MenuItem>, platform::Failure>
decodePlistItems(platform::PlistValue&& array);

// One item as JSON text; the bookmark is Base64 text.
std::expected<std::string, platform::Failure> encodeJsonItem(const MenuItem& item);
std::expected<MenuItem, platform::Failure> decodeJsonItem(std::string_view json);

} // namespace model
