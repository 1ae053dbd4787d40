#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/text/url.h"

namespace platform {

// The scheme of settings URLs: "x-apple.systempreferences:" followed by a pane identifier.
inline constexpr std::string_view settingsURLScheme = "x-apple.systempreferences";

// The pane identifier of a settings URL (what follows the scheme's colon); none for other URLs
// and for an empty identifier.
std::optional<std::string> settingsPaneIdentifier(const Url& url);

// The desktop's settings panels, found for the pane identifiers of settings URLs.
class PaneLookup {
public:
    virtual ~PaneLookup() = default;
    // Whether a panel for the identifier is installed and shown on this desktop. Launches
    // nothing.
    virtual bool hasPanel(std::string_view identifier) = 0;
    // Opens the panel; a failure when there is none or it cannot be started.
    virtual std::expected<void, Failure> openPanel(std::string_view identifier) = 0;
};

PaneLookup& paneLookup();

} // namespace platform
