/*
 * Converts menu items to and from the property-list array kept in user defaults, and picks the
 * menu that stands in for it. Both conversions pass through binary property-list bytes, and a
 * failing step ends the conversion with its error.
 */
#include "model/stored_menu.h"

#include "model/kind_availability.h"
#include "model/legacy_item_format.h"
#include "model/menu_item_coding.h"
#include "platform/defaults/bundle.h"

namespace model::stored_menu {

std::expected<platform::PlistValue, platform::Failure>
encodeMenu(const std::vector<MenuItem>& items) {
    // Written straight from the items: the array is built once, when it is read back.
    auto bytes = encodeBinaryPlistItems(items);
    if (!bytes)
        return std::unexpected(bytes.error());
    auto object = platform::readPropertyList(*bytes);
    if (!object)
        return std::unexpected(object.error());
    if (!object->asArray())
        return std::unexpected(
            platform::Failure::cocoa(platform::cocoa::propertyListWriteInvalid, {}));
    return std::move(*object);
}

std::expected<std::vector<MenuItem>, platform::Failure>
decodeMenu(const platform::PlistValue& array) {
    // decodePlistItems is given its argument by move while array is const, so the round trip
    // supplies a separate value to give up.
    auto bytes = platform::writeBinaryPropertyList(array);
    if (!bytes)
        return std::unexpected(bytes.error());
    auto object = platform::readPropertyList(*bytes);
    if (!object)
        return std::unexpected(object.error());
    return decodePlistItems(std::move(*object));
}

std::vector<MenuItem> defaultMenu() {
    if (auto resource = platform::mainBundle().urlForResource("Default Apple Menu", "plist")) {
        auto items = loadLegacyMenu(platform::Url::fileURLWithPath(resource->string()), "MenuDesc");
        // A resource that loads but is empty after filtering also falls through to fallbackMenu(),
        // whose own filtered result may be empty.
        if (items)
            if (auto working = withoutMissingPlaces(std::move(*items)); !working.empty())
                return working;
    }
    return withoutMissingPlaces(fallbackMenu());
}

} // namespace model::stored_menu
