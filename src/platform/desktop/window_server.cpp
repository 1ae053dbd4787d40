/*
 * Builds and reads the property-list form of window-list entries, and maps level keys to window
 * levels. windowInfoEntry() nests the dictionary of dictionaryFromRect() under the bounds key, and
 * rectFromDictionary() reads the same four keys back, so those two must keep the same key names.
 */
#include "platform/desktop/window_server.h"

#include "platform/system.h"

namespace platform {

WindowServer& windowServer() {
    return facility<WindowServer>();
}

namespace {
// Takes integers as well as reals, so a stored integer 10 reads as 10.0; a missing key or another
// kind of value gives none.
std::optional<double> number(const PlistValue& dictionary, std::string_view key) {
    auto* value = dictionary.find(key);
    if (!value)
        return std::nullopt;
    if (auto* integer = value->asInteger())
        return static_cast<double>(*integer);
    if (auto* real = value->asReal())
        return *real;
    return std::nullopt;
}
} // namespace

std::optional<Rect> rectFromDictionary(const PlistValue& dictionary) {
    auto x = number(dictionary, "X"), y = number(dictionary, "Y");
    auto width = number(dictionary, "Width"), height = number(dictionary, "Height");
    // One missing number means no rectangle, rather than a zero in its place. Zero or negative
    // sizes pass unchanged.
    if (!x || !y || !width || !height)
        return std::nullopt;
    return Rect{*x, *y, *width, *height};
}

PlistValue windowInfoEntry(WindowID number, const std::string& ownerName, std::int64_t layer,
                           bool onScreen, const Rect& bounds) {
    return PlistValue::dictionary({
        {std::string(window_info::ownerName), PlistValue::string(ownerName)},
        {std::string(window_info::layer), PlistValue::integer(layer)},
        {std::string(window_info::number), PlistValue::integer(number)},
        {std::string(window_info::isOnscreen), PlistValue::boolean(onScreen)},
        {std::string(window_info::bounds), dictionaryFromRect(bounds)},
    });
}

PlistValue dictionaryFromRect(const Rect& rect) {
    return PlistValue::dictionary({{"X", PlistValue::real(rect.x)},
                                   {"Y", PlistValue::real(rect.y)},
                                   {"Width", PlistValue::real(rect.width)},
                                   {"Height", PlistValue::real(rect.height)}});
}

std::int32_t windowLevelForKey(int key) {
    switch (key) {
    case window_level_key::mainMenu:
        return mainMenuWindowLevel;
    case window_level_key::status:
        return statusWindowLevel;
    // A caller cannot tell an unknown key from a real level 0.
    default:
        return 0;
    }
}

} // namespace platform
