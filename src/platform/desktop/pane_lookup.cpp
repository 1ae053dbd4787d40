/*
 * Cuts the pane identifier out of a settings URL and hands out the PaneLookup facility.
 */
#include "platform/desktop/pane_lookup.h"

#include "platform/system.h"
#include "platform/text/text.h"

namespace platform {

std::optional<std::string> settingsPaneIdentifier(const Url& url) {
    const auto& text = url.string();
    if (text::lower(url.scheme()) != settingsURLScheme)
        return std::nullopt;
    auto colon = text.find(':');
    // The first colon ends the scheme; later ones stay in the identifier. Nothing after it means
    // none.
    if (colon == std::string::npos || colon + 1 >= text.size())
        return std::nullopt;
    return text.substr(colon + 1);
}

PaneLookup& paneLookup() {
    return facility<PaneLookup>();
}

} // namespace platform
