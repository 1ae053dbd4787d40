/*
 * Creates the preferences object through the current system's shared instances, so readers and
 * writers meet in one object.
 */
#include "shell/overlay_preferences.h"

#include "platform/system.h"

namespace shell {

OverlayPreferences& OverlayPreferences::shared() {
    return platform::System::current().sharedInstance<OverlayPreferences>(
        [] { return std::make_unique<OverlayPreferences>(); });
}

} // namespace shell
