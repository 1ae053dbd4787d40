/*
 * Fills a number into a text: "%lld items" with 5 gives "5 items", and a text without the mark
 * returns unchanged.
 */
#include "settings/settings_text.h"

namespace settings {

std::string formatInteger(const std::string& format, std::int64_t value) {
    auto at = format.find("%lld");
    if (at == std::string::npos)
        return format;
    return format.substr(0, at) + std::to_string(value) + format.substr(at + 4);
}

std::string SettingsText::english() const {
    return argument ? formatInteger(text, *argument) : text;
}

} // namespace settings
